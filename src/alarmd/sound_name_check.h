#pragma once

#include "sound/sound_library.h"

#include <expected>
#include <string>
#include <string_view>

namespace albrisa::alarmd {

// A sound a client names: "" is the default sound; anything else must be a plain file name of
// the catalogue. A failure carries the Spanish text a user can read.
std::expected<std::string, std::string> checkedSoundName(std::string_view name,
                                                         const SoundLibrary& sounds);

} // namespace albrisa::alarmd
