#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace albrisa {

// Where the app's resources may be, in order: the directory named by ALBRISA_RESOURCES (when set
// and not empty), <directory of the executable>/../share/albrisa (when the executable is known),
// then the fallbacks the caller compiled in.
std::vector<std::filesystem::path>
resourceDirectoryCandidates(const char* environmentValue, const std::filesystem::path& executable,
                            std::span<const std::filesystem::path> fallbacks);

// The first candidate that is an existing directory.
std::optional<std::filesystem::path>
firstExistingDirectory(std::span<const std::filesystem::path> candidates);

// The resource directory of this process, from its environment and /proc/self/exe; looked up
// once at start by each executable.
std::optional<std::filesystem::path>
findResourceDirectory(std::span<const std::filesystem::path> fallbacks);

// The same with this build's fallbacks: the source tree's resources, then the installed ones.
std::optional<std::filesystem::path> findResourceDirectory();

// The sound catalogue lives in this folder of the resources.
inline std::filesystem::path soundDirectory(const std::filesystem::path& resources) {
    return resources / "sounds";
}

} // namespace albrisa
