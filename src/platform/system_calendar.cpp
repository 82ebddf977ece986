/*
 * Builds a calendar from two independent lookups, the system's zone and a Spanish locale for the
 * user's region. The zone search goes from TZ to the /etc/localtime link, then /etc/timezone, and
 * ends at UTC, each step running only when the one before gave no name. Nothing is cached, so
 * every call to currentCalendar reads the environment and files again.
 */
#include "platform/system_calendar.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace albrisa {

namespace {

bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// The region of a POSIX locale name such as "es_MX.UTF-8@euro", or empty.
std::string_view regionOf(std::string_view name) {
    const auto underscore = name.find('_');
    if (underscore == std::string_view::npos) {
        return {};
    }
    std::string_view region = name.substr(underscore + 1);
    // Cuts the encoding and modifier: "MX.UTF-8@euro" becomes "MX". With neither present,
    // find_first_of gives npos and the whole rest is kept.
    region = region.substr(0, region.find_first_of(".@"));
    const bool letters = region.size() == 2 &&
                         std::isupper(static_cast<unsigned char>(region[0])) &&
                         std::isupper(static_cast<unsigned char>(region[1]));
    const bool digits = region.size() == 3 && std::isdigit(static_cast<unsigned char>(region[0])) &&
                        std::isdigit(static_cast<unsigned char>(region[1])) &&
                        std::isdigit(static_cast<unsigned char>(region[2]));
    return letters || digits ? region : std::string_view{};
}

// tzdata also installs every zone under "posix/" and, counting leap seconds, "right/"; ICU
// knows them only by their plain names.
std::string plainZoneName(std::string_view name) {
    for (const std::string_view prefix : {"posix/", "right/"}) {
        if (name.starts_with(prefix)) {
            name.remove_prefix(prefix.size());
        }
    }
    return std::string(name);
}

// The zone named by a path inside a zoneinfo tree ("/usr/share/zoneinfo/Europe/Madrid").
std::string zoneFromPath(std::string_view path) {
    constexpr std::string_view marker = "zoneinfo/";
    const auto at = path.rfind(marker);
    return at == std::string_view::npos ? std::string{}
                                        : plainZoneName(path.substr(at + marker.size()));
}

std::string systemZoneId() {
    if (const char* tz = std::getenv("TZ"); isSet(tz)) {
        std::string_view value(tz);
        if (value.front() == ':') {
            value.remove_prefix(1);
        }
        // An absolute TZ names a file, so only the part after "zoneinfo/" can serve as a zone
        // name; a path without that part falls through to /etc/localtime. Any other value is taken
        // as the name itself, so ":Europe/Madrid" gives "Europe/Madrid".
        if (!value.empty() && value.front() == '/') {
            if (std::string zone = zoneFromPath(value); !zone.empty()) {
                return zone;
            }
        } else if (!value.empty()) {
            return plainZoneName(value);
        }
    }
    char target[4096];
    // readlink adds no terminating null, so the view below is built from the returned length. It
    // gives -1 when the path is missing or is not a link, and the search goes on.
    const ssize_t length = readlink("/etc/localtime", target, sizeof target - 1);
    if (length > 0) {
        if (std::string zone = zoneFromPath(std::string_view(target, std::size_t(length)));
            !zone.empty()) {
            return zone;
        }
    }
    std::ifstream timezoneFile("/etc/timezone");
    std::string zone;
    if (timezoneFile >> zone && !zone.empty()) {
        return zone;
    }
    return "UTC";
}

} // namespace

std::string spanishLocaleFor(const char* lcAll, const char* lcTime, const char* lang) {
    // The first variable set decides alone: LC_ALL "C" with LANG "es_MX" gives "es_ES", since "C"
    // has no region and LANG is not consulted.
    const char* chosen = isSet(lcAll) ? lcAll : isSet(lcTime) ? lcTime : isSet(lang) ? lang : "";
    const std::string_view region = regionOf(chosen);
    return region.empty() ? std::string("es_ES") : "es_" + std::string(region);
}

Calendar currentCalendar() {
    const std::string locale =
        spanishLocaleFor(std::getenv("LC_ALL"), std::getenv("LC_TIME"), std::getenv("LANG"));
    if (auto calendar = Calendar::create(systemZoneId(), locale)) {
        return std::move(*calendar);
    }
    return Calendar::fixed("UTC", locale);
}

} // namespace albrisa
