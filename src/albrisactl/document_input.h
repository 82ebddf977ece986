#pragma once

#include <expected>
#include <optional>
#include <string>

namespace albrisa::ctl {

// The bytes of a state document from FILE, or from standard input for "-" or no file; the
// failure is a message. Only a regular file is opened, so a FIFO cannot block and a device cannot
// feed bytes forever, and no more than maximumStateDocumentSize bytes are taken from either.
std::expected<std::string, std::string> readDocument(const std::optional<std::string>& path);

} // namespace albrisa::ctl
