/*
 * Accepts a sound name in steps: an empty name passes at once, then the form is checked, and last
 * the library must both list the file and locate it.
 */
#include "alarmd/sound_name_check.h"

#include "alarmd/alarm_rules.h"
#include "alarmd/service_texts.h"
#include "sound/sound_file_name.h"

#include <algorithm>

namespace albrisa::alarmd {

namespace {

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
}

} // namespace

std::expected<std::string, std::string> checkedSoundName(std::string_view name,
                                                         const SoundLibrary& sounds) {
    if (name.empty()) {
        return std::string();
    }
    // isBlank() is true for empty text too, so the empty name has to be handled before this.
    if (isBlank(name) || name.size() > alarm_rules::soundNameLength || !isPlainFileName(name)) {
        return std::unexpected(std::string(service_texts::invalidSound));
    }
    const auto& catalogue = sounds.sounds();
    const bool listed = std::any_of(catalogue.begin(), catalogue.end(),
                                    [&](const SoundInfo& sound) { return sound.file == name; });
    // Both are needed: a listed sound must also have a location.
    if (!listed || !sounds.location(name)) {
        return std::unexpected(std::string(service_texts::unknownSound));
    }
    return std::string(name);
}

} // namespace albrisa::alarmd
