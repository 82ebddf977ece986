#include "resource_directory.h"

#include <cstdlib>
#include <system_error>

namespace albrisa {

std::vector<std::filesystem::path>
resourceDirectoryCandidates(const char* environmentValue, const std::filesystem::path& executable,
                            std::span<const std::filesystem::path> fallbacks) {
    std::vector<std::filesystem::path> candidates;
    if (environmentValue != nullptr && *environmentValue != '\0') {
        candidates.emplace_back(environmentValue);
    }
    if (executable.has_parent_path()) {
        candidates.push_back(executable.parent_path() / ".." / "share" / "albrisa");
    }
    candidates.insert(candidates.end(), fallbacks.begin(), fallbacks.end());
    return candidates;
}

std::optional<std::filesystem::path>
firstExistingDirectory(std::span<const std::filesystem::path> candidates) {
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (!candidate.empty() && std::filesystem::is_directory(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path>
findResourceDirectory(std::span<const std::filesystem::path> fallbacks) {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        executable.clear();
    }
    return firstExistingDirectory(
        resourceDirectoryCandidates(std::getenv("ALBRISA_RESOURCES"), executable, fallbacks));
}

} // namespace albrisa
