#pragma once

#include "support/scoped_environment.h"

#include <filesystem>
#include <string>

namespace albrisa::test {

// Points this process's libpulse clients at the server at `address` only, never the machine's
// configuration, with a client home in `directory`; `environment` undoes it when it goes. Call
// it while no client thread runs.
void pointClientsAt(ScopedEnvironment& environment, const std::string& address,
                    const std::filesystem::path& directory);

// Writes a mono sine tone of `seconds` as a 16-bit CAF file, like the shipped sounds; false
// when the file could not be written.
bool writeTone(const std::filesystem::path& path, double seconds, double frequency = 440);

} // namespace albrisa::test
