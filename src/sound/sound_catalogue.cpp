/*
 * Decodes the JSON list of sounds into SoundInfo entries, keeping the file's order, duplicates
 * included.
 */
#include "sound/sound_catalogue.h"

#include <nlohmann/json.hpp>

namespace albrisa {

std::optional<std::vector<SoundInfo>> decodeSoundCatalogue(std::string_view bytes) {
    // The false turns off exceptions, so malformed input ends in the check below.
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (!document.is_array()) {
        return std::nullopt; // also a parse failure, which yields a discarded value
    }
    std::vector<SoundInfo> sounds;
    sounds.reserve(document.size());
    for (const nlohmann::json& entry : document) {
        if (!entry.is_object()) {
            return std::nullopt;
        }
        const auto file = entry.find("file");
        const auto title = entry.find("title");
        // The end checks must come first, since the iterators are dereferenced after them. An
        // empty array passes and gives an empty list.
        if (file == entry.end() || title == entry.end() || !file->is_string() ||
            !title->is_string()) {
            return std::nullopt;
        }
        sounds.push_back(
            SoundInfo{.file = file->get<std::string>(), .title = title->get<std::string>()});
    }
    return sounds;
}

} // namespace albrisa
