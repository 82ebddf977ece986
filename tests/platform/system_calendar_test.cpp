/*
 * Checks how the calendar's locale and time zone are picked from the environment. The locale
 * function gets its three variables as arguments, null standing for unset; the whole calendar is
 * then built under a real TZ and LC_ALL.
 */
#include "platform/system_calendar.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

namespace albrisa {
namespace {

TEST(SpanishLocale, TakesTheRegionOfTheFirstSetVariable) {
    struct Case {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        const char* expected;
    };
    for (const Case& c : {
             // The first variable that is neither null nor empty decides alone. Its region is kept
             // and its language is not, so en_MX gives es_MX.
             Case{"es_MX.UTF-8", nullptr, nullptr, "es_MX"},
             Case{nullptr, nullptr, "en_MX.UTF-8", "es_MX"},
             Case{"es_US.UTF-8", "es_MX.UTF-8", "es_AR.UTF-8", "es_US"},
             Case{"", "es_MX.UTF-8", "es_AR.UTF-8", "es_MX"},
             Case{nullptr, "", "es_AR.UTF-8@euro", "es_AR"},
             Case{nullptr, nullptr, "es_419.UTF-8", "es_419"},
             Case{nullptr, nullptr, "es", "es_ES"},
             Case{nullptr, nullptr, "C.UTF-8", "es_ES"},
             // LC_ALL wins even when it names no region.
             Case{"C", "es_MX.UTF-8", nullptr, "es_ES"},
             Case{nullptr, nullptr, nullptr, "es_ES"},
         }) {
        SCOPED_TRACE(testing::Message()
                     << (c.lcAll ? c.lcAll : "-") << " " << (c.lcTime ? c.lcTime : "-") << " "
                     << (c.lang ? c.lang : "-"));
        EXPECT_EQ(spanishLocaleFor(c.lcAll, c.lcTime, c.lang), c.expected);
    }
}

TEST(SystemCalendar, FollowsTheZoneAndLocaleOfTheEnvironment) {
    struct Case {
        const char* tz;
        const char* zone;
    };
    for (const Case& c : {
             // A leading colon, the zoneinfo directory and the posix or right tree are dropped
             // from the name.
             Case{":Europe/Madrid", "Europe/Madrid"},
             Case{"America/Santiago", "America/Santiago"},
             Case{"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
             // The same zones under tzdata's other trees.
             Case{":/usr/share/zoneinfo/posix/Europe/Madrid", "Europe/Madrid"},
             Case{"right/America/New_York", "America/New_York"},
             Case{"Mars/Olympus_Mons", "UTC"},
         }) {
        SCOPED_TRACE(c.tz);
        // Set before the calendar is built and undone after each row. LC_ALL outranks the other
        // locale variables, so the machine's own settings cannot change the result.
        const test::ScopedEnvironment environment{{"TZ", c.tz}, {"LC_ALL", "es_US.UTF-8"}};
        const Calendar calendar = currentCalendar();
        EXPECT_EQ(calendar.zoneId(), c.zone);
        EXPECT_EQ(calendar.localeId(), "es_US");
    }
}

} // namespace
} // namespace albrisa
