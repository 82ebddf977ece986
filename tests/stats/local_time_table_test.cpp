#include "stats/local_time_table.h"
#include "stats/wake_statistics.h"
#include "stats_test_support.h"

#include <gtest/gtest.h>

namespace albrisa {
namespace {

// Every answer of the table against the calendar's own at one instant.
void expectSameAsCalendar(const LocalTimeTable& table, const Calendar& calendar, Timestamp t) {
    SCOPED_TRACE(::testing::Message()
                 << "at " << calendar.format(t, "yMMMdHHmmss") << " (" << t.seconds << ")");
    EXPECT_EQ(table.minuteOfDay(t), WakeStatistics::minuteOfDay(t, calendar));
    EXPECT_EQ(table.localDayNumber(t), calendar.localDayNumber(t));
    EXPECT_EQ(table.weekday(t), calendar.components(t).weekday);
    EXPECT_EQ(table.startOfDay(t), calendar.startOfDay(t));
    EXPECT_EQ(table.startOfWeek(t), calendar.startOfWeek(t));
    EXPECT_EQ(table.startOfMonth(t), calendar.startOfMonth(t));
}

TEST(LocalTimeTable, AnswersAsTheCalendarDoesAroundEveryClockChange) {
    // Santiago and Beirut skip midnight, Havana repeats it; Lord Howe moves by half an hour.
    for (const char* zone :
         {"Europe/Madrid", "America/New_York", "America/Santiago", "America/Havana", "Asia/Beirut",
          "Australia/Lord_Howe", "America/St_Johns", "Asia/Kolkata", "UTC"}) {
        SCOPED_TRACE(zone);
        const auto calendar = Calendar::fixed(zone, "es_ES");
        const Timestamp from = test::at(calendar, 2024, 1, 1);
        const Timestamp to = test::at(calendar, 2026, 12, 31);
        const LocalTimeTable table(calendar, from, to);
        EXPECT_TRUE(table.isFast());
        // Every 7 h 13 min 17.25 s, so all times of day come round; and every quarter of an
        // hour through each day whose length is not 24 hours.
        for (Timestamp t = from; t <= to; t = t + 26'997.25) {
            expectSameAsCalendar(table, calendar, t);
        }
        for (Timestamp day = from; day <= to; day = calendar.addingDays(day, 1)) {
            const Timestamp start = calendar.startOfDay(day);
            const Timestamp next = calendar.startOfDay(start + 36 * 3600);
            if (next - start != 86400) {
                for (Timestamp t = start - 3600; t <= next + 3600; t = t + 900) {
                    expectSameAsCalendar(table, calendar, t);
                }
            }
        }
    }
}

TEST(LocalTimeTable, InstantsOutsideTheTableComeFromTheCalendar) {
    const auto calendar = Calendar::fixed("Europe/Madrid", "es_MX");
    const LocalTimeTable table(calendar, test::at(calendar, 2026, 1, 1),
                               test::at(calendar, 2026, 2, 1));
    for (const Timestamp t :
         {test::at(calendar, 1890, 6, 1, 7, 30), test::at(calendar, 2030, 3, 31),
          Timestamp::distantPast(), test::at(calendar, 2026, 1, 15, 23, 59)}) {
        expectSameAsCalendar(table, calendar, t);
    }
    EXPECT_EQ(table.minuteOfDay(Timestamp{NAN}), 0);
}

} // namespace
} // namespace albrisa
