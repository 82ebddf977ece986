#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace albrisa::test {

// The server's indexes of its sink inputs: a stream made again gets a new one. Empty when the
// server cannot be asked.
std::vector<std::uint32_t> streamIndexes(const std::string& server);

} // namespace albrisa::test
