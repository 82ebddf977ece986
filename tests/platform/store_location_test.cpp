#include "platform/store_location.h"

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
        EXPECT_EQ(path ? std::optional(path->lexically_normal().string()) : std::nullopt,
                  c.expected);
    }
}

TEST(StoreLocation, DefaultPathFollowsTheEnvironment) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> previous =
        saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;

    setenv("XDG_DATA_HOME", "/srv/xdg", 1);
    EXPECT_EQ(defaultStorePath(), std::filesystem::path("/srv/xdg/albrisa/albrisa.sqlite"));

    // Relative data home: the home directory's, which always exists for the test's user.
    setenv("XDG_DATA_HOME", "relative", 1);
    const auto fallback = defaultStorePath();
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(fallback->is_absolute());
    EXPECT_TRUE(fallback->string().ends_with("/.local/share/albrisa/albrisa.sqlite"));

    if (previous) {
        setenv("XDG_DATA_HOME", previous->c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

} // namespace
} // namespace albrisa
