/*
 * Checks where the store file goes. One test hands both directories to the function as a table,
 * the other sets the variable in the environment and reads the default path. An absolute data home
 * wins, then an absolute home, and with neither there is no path.
 */
#include "platform/store_location.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace albrisa {
namespace {

TEST(StoreLocation, DataHomeWhenAbsoluteElseHomeElseNone) {
    struct Case {
        const char* dataHome;
        const char* home;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"/data", "/home/ana", "/data/albrisa/albrisa.sqlite"},
        {"/data/", "/home/ana", "/data/albrisa/albrisa.sqlite"},
        {"", "/home/ana", "/home/ana/.local/share/albrisa/albrisa.sqlite"},
        {"data", "/home/ana", "/home/ana/.local/share/albrisa/albrisa.sqlite"},
        {"~/data", "/home/ana", "/home/ana/.local/share/albrisa/albrisa.sqlite"},
        {"/data", "", "/data/albrisa/albrisa.sqlite"},
        {"", "", std::nullopt},
        {"data", "home/ana", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dataHome) + " | " + c.home);
        const auto path = storePathUnder(c.dataHome, c.home);
        // Both sides are compared as optionals, so the last two rows pass only when no path comes
        // back, not an empty one.
        EXPECT_EQ(path ? std::optional(path->lexically_normal().string()) : std::nullopt,
                  c.expected);
    }
}

TEST(StoreLocation, DefaultPathFollowsTheEnvironment) {
    test::ScopedEnvironment environment{{"XDG_DATA_HOME", "/srv/xdg"}};
    EXPECT_EQ(defaultStorePath(), std::filesystem::path("/srv/xdg/albrisa/albrisa.sqlite"));

    // Relative data home: the home directory's, which always exists for the test's user.
    environment.set("XDG_DATA_HOME", "relative");
    const auto fallback = defaultStorePath();
    // Stops the test when there is no path, as the next lines dereference it.
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(fallback->is_absolute());
    EXPECT_TRUE(fallback->string().ends_with("/.local/share/albrisa/albrisa.sqlite"));
}

} // namespace
} // namespace albrisa
