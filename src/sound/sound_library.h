#pragma once

#include "model/calendar.h"
#include "model/timestamp.h"
#include "sound/sound_info.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace albrisa {

// The catalogue of alarm sounds and the rule that gives each calendar day its sound: within a
// cycle of as many days as there are sounds every sound rings once, and two cycles never share a
// sound at their boundary. Read-only once built, so any thread may use it.
class SoundLibrary {
public:
    // An empty catalogue.
    SoundLibrary() = default;
    SoundLibrary(std::filesystem::path directory, std::vector<SoundInfo> sounds);

    // The catalogue of a sound directory: the entries of its Sounds.json whose files are there,
    // in the file's order; when that leaves nothing (or the file is missing or invalid), every
    // "*.caf" file of the directory sorted by name, titled by its name without the extension.
    // Never fails: a missing or unreadable directory gives an empty catalogue.
    static SoundLibrary load(const std::filesystem::path& directory);

    const std::filesystem::path& directory() const { return directory_; }
    const std::vector<SoundInfo>& sounds() const { return sounds_; }

    // Whole days from 1 January 2025 to the local day of `date` in the calendar's zone:
    // 0 on 1 January 2025, −1 on 31 December 2024.
    static std::int64_t dayNumber(Timestamp date, const Calendar& calendar);
    // Index of the day's sound among `count` sounds (count ≥ 1; 0 is answered with 0).
    static std::size_t soundIndex(std::int64_t day, std::size_t count);

    // The sound of the local day of `date`; absent when the catalogue is empty. The caller passes
    // the user's current calendar, so a change of zone is followed.
    std::optional<SoundInfo> sound(Timestamp date, const Calendar& calendar) const;

    // The title of the first entry with this file, or the name without its extension for a
    // sound that has left the catalogue.
    std::string title(std::string_view file) const;

    // Where a sound file is: only a plain file name that names a regular file directly in the
    // sound directory has a location.
    std::optional<std::filesystem::path> location(std::string_view file) const;

private:
    std::filesystem::path directory_;
    std::vector<SoundInfo> sounds_;
};

} // namespace albrisa
