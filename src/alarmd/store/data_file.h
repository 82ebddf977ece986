#pragma once

#include <QDateTime>

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace albrisa::alarmd {

// Opens the connections to the service's SQLite file at `path` and reads what they hold:
// writable ones without a cause, read-only ones (changes fail with the cause) with one.
using DataFileOpener =
    std::function<std::expected<void, std::string>(const std::optional<std::string>& readOnly)>;

// Opens the data file so that the service always starts: a damaged file (not a database, damaged
// pages, tables the service does not know) is moved aside under a name with `now` in it and an
// empty one takes its place; when the disk is full or the folder takes no writes, what is stored
// is read as it stands and changes are refused until writes work again. Each is said in the log.
// Fails only when not even that can be read.
std::expected<void, std::string> openDataFile(const std::filesystem::path& path,
                                              const QDateTime& now, const DataFileOpener& open);

} // namespace albrisa::alarmd
