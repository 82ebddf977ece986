#pragma once

#include "model/albrisa_state.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace albrisa {

// Key of the stored state document in the key-value store.
inline constexpr std::string_view stateDocumentKey = "albrisa.state.v1";

// The most bytes a stored document may have; a longer one is unreadable. The largest state the
// app keeps writes about 0.6 MB.
inline constexpr std::size_t maximumStateDocumentSize = 16 * 1024 * 1024;

// The state as its compact JSON document.
std::string encodeStateDocument(const AlbrisaState& state);

// The state read from a document; absent when the document is unreadable. Never throws.
std::optional<AlbrisaState> decodeStateDocument(std::string_view bytes);

} // namespace albrisa
