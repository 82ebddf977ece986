#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace albrisa {

// One sound of the catalogue.
struct SoundInfo {
    std::string file;  // file name in the sound directory, with its extension
    std::string title; // shown to the user

    friend bool operator==(const SoundInfo&, const SoundInfo&) = default;
};

} // namespace albrisa

template <> struct std::hash<albrisa::SoundInfo> {
    std::size_t operator()(const albrisa::SoundInfo& sound) const noexcept {
        const std::size_t fileHash = std::hash<std::string>{}(sound.file);
        const std::size_t titleHash = std::hash<std::string>{}(sound.title);
        return fileHash ^ (titleHash + 0x9E3779B97F4A7C15ULL + (fileHash << 6) + (fileHash >> 2));
    }
};
