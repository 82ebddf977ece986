/*
 * Gets the data file open by calling the opener up to three times, each attempt decided by the
 * failure text of the one before. A damaged file is renamed and the writable open repeated; if
 * there is still no writable connection, the last failure becomes the cause handed to a read-only
 * open. An error is returned only when that fails too.
 */
#include "alarmd/store/data_file.h"

#include "alarmd/store/sqlite_database.h"

#include <QtDebug>

#include <system_error>

namespace albrisa::alarmd {

namespace {

using sqlite::Cause;

// Renames the file and its journal to "<name>.damaged-<date>"; false when they stay.
bool moveAside(const std::filesystem::path& path, const QDateTime& now) {
    const std::string aside = path.string() + ".damaged-" +
                              now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    if (error) {
        qWarning("albrisa-alarmd: could not move the damaged %s aside: %s", path.c_str(),
                 error.message().c_str());
        return false;
    }
    // The journal belongs to the renamed database, so it takes the same new name. Errors here are
    // ignored, because a cleanly closed database has no such file.
    std::filesystem::rename(path.string() + "-wal", aside + "-wal", error);
    std::filesystem::remove(path.string() + "-shm", error);
    qWarning("albrisa-alarmd: %s was damaged: it is kept as %s and the service starts with no "
             "alarm or notification request stored",
             path.c_str(), aside.c_str());
    return true;
}

} // namespace

std::expected<void, std::string> openDataFile(const std::filesystem::path& path,
                                              const QDateTime& now, const DataFileOpener& open) {
    auto opened = open(std::nullopt);
    // If the rename fails, `opened` keeps the first failure, which then goes to the read-only
    // attempt.
    if (!opened && sqlite::causeOf(opened.error()) == Cause::damagedFile && moveAside(path, now)) {
        opened = open(std::nullopt);
    }
    if (opened) {
        return {};
    }
    const std::string cause = opened.error();
    if (auto readOnly = open(cause); !readOnly) {
        return std::unexpected(cause + "; read as it stands: " + readOnly.error());
    }
    qWarning("albrisa-alarmd: %s takes no changes (%s): the stored alarms ring, and changes are "
             "refused until it takes them again",
             path.c_str(), cause.c_str());
    return {};
}

} // namespace albrisa::alarmd
