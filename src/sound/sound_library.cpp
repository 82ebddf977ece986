/*
 * Loads the sounds of a directory and picks one for each calendar day. load() takes the catalogue
 * file's entries, or scans the directory when that yields none. For a date, sound() turns the
 * local day into a day number, soundIndex() splits that into a cycle and a position, and the
 * cycle's shuffle gives the index. The choice depends only on the day and the number of sounds, so
 * no state is kept between calls.
 */
#include "sound/sound_library.h"

#include "sound/sound_catalogue.h"
#include "sound/sound_cycle.h"
#include "sound/sound_file_name.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace albrisa {

namespace {

// Julian day number of 1 January 2025, the first day of the rotation.
constexpr std::int64_t epochJulianDay = 2460677;

const std::string catalogueFileName = "Sounds.json";
const std::string soundExtension = ".caf";

bool isRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    // With an error code the check does not throw on file system errors: a missing or unreachable
    // path simply counts as no regular file.
    return std::filesystem::is_regular_file(path, error);
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    if (!isRegularFile(path)) {
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(stream), {});
    if (stream.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// The listed sounds whose files are in the directory; empty when the catalogue file is missing
// or invalid.
std::vector<SoundInfo> listedSounds(const std::filesystem::path& directory) {
    const auto bytes = readFile(directory / catalogueFileName);
    if (!bytes) {
        return {};
    }
    auto sounds = decodeSoundCatalogue(*bytes);
    if (!sounds) {
        return {};
    }
    // The name check comes first, so an entry whose name holds a path separator is dropped before
    // a path is built from it.
    std::erase_if(*sounds, [&](const SoundInfo& sound) {
        return !isPlainFileName(sound.file) || !isRegularFile(directory / sound.file);
    });
    return std::move(*sounds);
}

// Every sound file of the directory, sorted by name.
std::vector<SoundInfo> soundFiles(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(directory, error);
    // An error while stepping ends the scan, and the names found so far are kept.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.ends_with(soundExtension) && isPlainFileName(name) && isRegularFile(it->path())) {
            names.push_back(std::move(name));
        }
    }
    std::ranges::sort(names);
    std::vector<SoundInfo> sounds;
    sounds.reserve(names.size());
    for (std::string& name : names) {
        // The title is taken before the name is moved away.
        std::string title = nameWithoutExtension(name);
        sounds.push_back(SoundInfo{.file = std::move(name), .title = std::move(title)});
    }
    return sounds;
}

} // namespace

SoundLibrary::SoundLibrary(std::filesystem::path directory, std::vector<SoundInfo> sounds)
    : directory_(std::move(directory)), sounds_(std::move(sounds)) {}

SoundLibrary SoundLibrary::load(const std::filesystem::path& directory) {
    std::vector<SoundInfo> sounds = listedSounds(directory);
    if (sounds.empty()) {
        sounds = soundFiles(directory);
    }
    return SoundLibrary(directory, std::move(sounds));
}

std::int64_t SoundLibrary::dayNumber(Timestamp date, const Calendar& calendar) {
    return calendar.localDayNumber(date) - epochJulianDay;
}

std::size_t SoundLibrary::soundIndex(std::int64_t day, std::size_t count) {
    if (count <= 1) {
        return 0;
    }
    // Floored division, written so that no day number overflows.
    const auto n = static_cast<std::int64_t>(count);
    // C++ division rounds toward zero, so negative days need a correction. With 5 sounds, day 7
    // gives cycle 1, position 2; day −1 has remainder −1 and gives cycle −1, position 4; day −5
    // has remainder 0 and gives cycle −1, position 0.
    const std::int64_t remainder = day % n;
    const std::int64_t cycle = day / n - (remainder < 0 ? 1 : 0);
    const auto position = static_cast<std::size_t>(remainder < 0 ? remainder + n : remainder);
    // Two sounds simply alternate. The swap below would move the last entry of a two-entry cycle,
    // and soundCycleLastEntry() does not know of that swap. From three sounds on, it touches only
    // positions 0 and 1, so the last entry stays as computed.
    if (count == 2) {
        return position;
    }
    std::vector<std::size_t> permutation = soundCyclePermutation(cycle, count);
    // The last day of the previous cycle and the first of this one never share a sound.
    if (permutation[0] == soundCycleLastEntry(cycle - 1, count)) {
        std::swap(permutation[0], permutation[1]);
    }
    return permutation[position];
}

std::optional<SoundInfo> SoundLibrary::sound(Timestamp date, const Calendar& calendar) const {
    if (sounds_.empty()) {
        return std::nullopt;
    }
    return sounds_[soundIndex(dayNumber(date, calendar), sounds_.size())];
}

std::string SoundLibrary::title(std::string_view file) const {
    const auto it = std::ranges::find(sounds_, file, &SoundInfo::file);
    return it != sounds_.end() ? it->title : nameWithoutExtension(file);
}

std::optional<std::filesystem::path> SoundLibrary::location(std::string_view file) const {
    // Without a directory the path would be taken relative to the working directory, so the
    // default library has no locations.
    if (directory_.empty() || !isPlainFileName(file)) {
        return std::nullopt;
    }
    std::filesystem::path path = directory_ / file;
    if (!isRegularFile(path)) {
        return std::nullopt;
    }
    return path;
}

} // namespace albrisa
