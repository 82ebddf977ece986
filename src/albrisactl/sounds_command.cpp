/*
 * Lists which sound belongs to each of a run of days, as tab-separated lines. sounds() checks the
 * arguments one after another, stopping at the first bad one, then loads the sound library from
 * the resource directory and walks the days. The index for a day comes from SoundLibrary's own
 * dayNumber and soundIndex, computed in the chosen zone's calendar, so the list depends on the
 * date, the zone and the number of sounds.
 */
#include "albrisactl/command_line.h"
#include "albrisactl/commands.h"
#include "albrisactl/time_text.h"

#include "platform/resource_directory.h"
#include "sound/sound_library.h"

#include <CLI/CLI.hpp>

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace albrisa::ctl {

namespace {

// Bounds the output, and keeps the loop's long index small enough for the cast to int in sounds().
constexpr long maximumDays = 100000;

std::optional<long> parseDays(const std::string& text) {
    long days = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, days);
    // The number must fill the whole text, so "7 days", "+7" and " 7" are refused along with 0 and
    // anything above the maximum.
    if (ec != std::errc() || ptr != end || days < 1 || days > maximumDays) {
        return std::nullopt;
    }
    return days;
}

// Pads with zeros to a fixed width, as in 2026-03-04, so the lines also sort by date as text.
// snprintf cuts the text at the buffer's size rather than writing past it.
std::string dateText(const DateComponents& c) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02d", c.year, c.month, c.day);
    return buffer.data();
}

// A directory named by the user is the only candidate: if it does not exist the result is empty,
// and there is no falling back to the default places, which could hide a typing mistake.
std::optional<std::filesystem::path> resourcesFor(const std::optional<std::string>& option) {
    if (option) {
        return firstExistingDirectory(std::array{std::filesystem::path(*option)});
    }
    return findResourceDirectory();
}

// resources is optional rather than empty by default, because its presence decides both where to
// search and which error to print.
struct SoundsArguments {
    std::string from;
    std::string days;
    std::string zone;
    std::optional<std::string> resources;
};

// The sound of each day from a date: date, index in the catalogue, file and title.
int sounds(const SoundsArguments& arguments) {
    // Checks only the shape YYYY-MM-DD. A day such as 2026-02-30 passes here and is left to
    // makeInstant below.
    const auto from = parseDate(arguments.from);
    if (!from) {
        return fail("sounds: not a date: " + shortened(arguments.from) + " (YYYY-MM-DD)");
    }
    const auto days = parseDays(arguments.days);
    if (!days) {
        return fail("sounds: not a number of days: " + shortened(arguments.days) + " (1 to " +
                    std::to_string(maximumDays) + ")");
    }
    const auto calendar = calendarForZone(arguments.zone);
    if (!calendar) {
        return fail("sounds: " + calendar.error());
    }
    // Noon is on the intended day in every zone, whatever its daylight-saving changes.
    const auto first = calendar->makeInstant(from->year, from->month, from->day, 12, 0);
    if (!first) {
        return fail("sounds: not a valid date: " + arguments.from);
    }
    const auto resources = resourcesFor(arguments.resources);
    if (!resources) {
        return fail(arguments.resources
                        ? "sounds: no such directory: " + *arguments.resources
                        : "sounds: no resource directory found (set ALBRISA_RESOURCES or use "
                          "--resources DIR)");
    }
    const SoundLibrary library = SoundLibrary::load(soundDirectory(*resources));
    // The loop needs at least one sound: it passes the number of sounds to soundIndex and uses the
    // result to index the list.
    if (library.sounds().empty()) {
        return fail("sounds: no sounds in " + library.directory().string());
    }

    for (long i = 0; i < *days; ++i) {
        // Counted from the first day each time, not from the day before, so nothing accumulates
        // over a long run. With --days 3, i is 0, 1 and 2, and the first line is the --from date
        // itself.
        const Timestamp date = calendar->addingDays(*first, static_cast<int>(i));
        // Uses the same calendar as the printed date, so that the date and the sound on a line
        // speak of the same local day.
        const std::size_t index = SoundLibrary::soundIndex(SoundLibrary::dayNumber(date, *calendar),
                                                           library.sounds().size());
        const SoundInfo& sound = library.sounds()[index];
        std::cout << dateText(calendar->components(date)) << '\t' << index << '\t' << sound.file
                  << '\t' << sound.title << '\n';
    }
    return 0;
}

} // namespace

Command soundsCommand(CLI::App& command) {
    // The options keep references into this object until parsing, so the returned work holds it
    // alive.
    auto arguments = std::make_shared<SoundsArguments>();
    command.add_option("--from", arguments->from, "First day")->type_name("YYYY-MM-DD")->required();
    command
        .add_option("--days", arguments->days,
                    "Number of days, 1 to " + std::to_string(maximumDays))
        ->type_name("N")
        ->required();
    addZoneOption(command, arguments->zone);
    command
        .add_option("--resources", arguments->resources,
                    "Resources (default: $ALBRISA_RESOURCES, the build's, the installed)")
        ->type_name("DIR");
    return [arguments] { return sounds(*arguments); };
}

} // namespace albrisa::ctl
