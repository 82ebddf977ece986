/*
 * Lists the possible places in order of preference and takes the first that is a directory. The
 * listing step depends on its arguments alone; findResourceDirectory gathers the environment value
 * and the executable's path for it. What a directory holds is not examined, so an earlier one
 * hides those after it.
 */
#include "platform/resource_directory.h"

#include <array>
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
    // False for an empty path, which is how an unknown executable drops out of the list.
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
        // With the error_code overload, a path that cannot be examined counts as no directory
        // instead of throwing, and the search goes on.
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

std::optional<std::filesystem::path> findResourceDirectory() {
    const std::array<std::filesystem::path, 2> fallbacks{ALBRISA_SOURCE_RESOURCES,
                                                         ALBRISA_INSTALLED_RESOURCES};
    return findResourceDirectory(fallbacks);
}

} // namespace albrisa
