/*
 * Chooses the store file's path from strings alone, without creating or checking anything on disk.
 * defaultStorePath gathers the candidates and asks the password database only when neither
 * variable is absolute; storePathUnder makes the choice. A relative candidate counts as absent, so
 * the working directory never affects the result.
 */
#include "platform/store_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace albrisa {

namespace {

bool isAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// The user's home directory from the password database, empty when it has none.
std::string passwordHome() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // A user without an entry gives a return value of 0 and a null result, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 ||
        result == nullptr || result->pw_dir == nullptr) {
        return {};
    }
    // pw_dir points into buffer, so its text must be copied into the returned string before buffer
    // goes.
    return result->pw_dir;
}

} // namespace

std::optional<std::filesystem::path> storePathUnder(std::string_view dataHome,
                                                    std::string_view home) {
    std::filesystem::path base;
    if (isAbsolute(dataHome)) {
        base = dataHome;
    } else if (isAbsolute(home)) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        return std::nullopt;
    }
    return base / "albrisa" / "albrisa.sqlite";
}

std::optional<std::filesystem::path> defaultStorePath() {
    const std::string_view dataHome = environment("XDG_DATA_HOME");
    const std::string_view home = environment("HOME");
    if (isAbsolute(dataHome) || isAbsolute(home)) {
        return storePathUnder(dataHome, home);
    }
    return storePathUnder(dataHome, passwordHome());
}

} // namespace albrisa
