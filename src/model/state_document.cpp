#include "state_document.h"

namespace albrisa {

std::string encodeStateDocument(const AlbrisaState&) { return "{}"; }

std::optional<AlbrisaState> decodeStateDocument(std::string_view) { return std::nullopt; }

} // namespace albrisa
