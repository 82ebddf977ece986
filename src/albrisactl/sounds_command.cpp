#include "command_line.h"

#include "platform/resource_directory.h"
#include "sound/sound_library.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <regex>

namespace albrisa::ctl {

namespace {

constexpr long maximumDays = 100000;

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
};

std::optional<Date> parseDate(const std::string& text) {
    static const std::regex pattern(R"((\d{4})-(\d{2})-(\d{2}))");
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) {
        return std::nullopt;
    }
    return Date{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

std::optional<long> parseDays(const std::string& text) {
    long days = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, days);
    if (ec != std::errc() || ptr != end || days < 1 || days > maximumDays) {
        return std::nullopt;
    }
    return days;
}

std::string dateText(const DateComponents& c) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02d", c.year, c.month, c.day);
    return buffer.data();
}

std::optional<std::filesystem::path> resourcesFor(const std::optional<std::string>& option) {
    if (option) {
        return firstExistingDirectory(std::array{std::filesystem::path(*option)});
    }
    const std::array<std::filesystem::path, 2> fallbacks{ALBRISA_SOURCE_RESOURCES,
                                                         ALBRISA_INSTALLED_RESOURCES};
    return findResourceDirectory(fallbacks);
}

} // namespace

int soundsCommand(Arguments args) {
    const auto parsed = parseArguments(args, {"from", "days", "tz", "resources"});
    if (!parsed) {
        return fail("sounds: " + parsed.error());
    }
    if (!parsed->positional.empty()) {
        return fail("sounds: unexpected argument " + parsed->positional.front());
    }
    const auto fromText = parsed->option("from");
    const auto daysText = parsed->option("days");
    const auto zone = parsed->option("tz");
    if (!fromText || !daysText || !zone) {
        return fail("sounds: --from YYYY-MM-DD, --days N and --tz ZONE are required");
    }
    const auto from = parseDate(*fromText);
    if (!from) {
        return fail("sounds: not a date: " + *fromText + " (YYYY-MM-DD)");
    }
    const auto days = parseDays(*daysText);
    if (!days) {
        return fail("sounds: not a number of days: " + *daysText + " (1 to " +
                    std::to_string(maximumDays) + ")");
    }
    const auto calendar = calendarForZone(*zone);
    if (!calendar) {
        return fail("sounds: " + calendar.error());
    }
    // Noon is on the intended day in every zone, whatever its daylight-saving changes.
    const auto first = calendar->makeInstant(from->year, from->month, from->day, 12, 0);
    if (!first) {
        return fail("sounds: not a valid date: " + *fromText);
    }
    const auto resources = resourcesFor(parsed->option("resources"));
    if (!resources) {
        return fail(parsed->option("resources")
                        ? "sounds: no such directory: " + *parsed->option("resources")
                        : "sounds: no resource directory found (set ALBRISA_RESOURCES or use "
                          "--resources DIR)");
    }
    const SoundLibrary library = SoundLibrary::load(soundDirectory(*resources));
    if (library.sounds().empty()) {
        return fail("sounds: no sounds in " + library.directory().string());
    }

    for (long i = 0; i < *days; ++i) {
        const Timestamp date = calendar->addingDays(*first, static_cast<int>(i));
        const std::size_t index = SoundLibrary::soundIndex(SoundLibrary::dayNumber(date, *calendar),
                                                           library.sounds().size());
        const SoundInfo& sound = library.sounds()[index];
        std::cout << dateText(calendar->components(date)) << '\t' << index << '\t' << sound.file
                  << '\t' << sound.title << '\n';
    }
    return 0;
}

} // namespace albrisa::ctl
