#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace albrisa {

// The store file under the data home, or under the home directory's .local/share when the data
// home is empty or relative; absent when neither is an absolute path.
std::optional<std::filesystem::path> storePathUnder(std::string_view dataHome,
                                                    std::string_view home);

// The store file of this user, from XDG_DATA_HOME, else HOME, else the password database.
std::optional<std::filesystem::path> defaultStorePath();

} // namespace albrisa
