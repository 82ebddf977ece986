#pragma once

#include "sound/sound_info.h"

#include <optional>
#include <string_view>
#include <vector>

namespace albrisa {

// The entries of a catalogue file: a JSON array of objects, each with the texts "file" and
// "title" (other keys are ignored). Absent when the bytes are not such an array, or when any
// entry lacks either text: one bad entry makes the whole file invalid.
std::optional<std::vector<SoundInfo>> decodeSoundCatalogue(std::string_view bytes);

} // namespace albrisa
