/*
 * Reads a whole state document into memory, from a named file or standard input, and never returns
 * more than the size limit. readDocument() turns away what is not a regular file before any byte
 * is read, then hands the descriptor to readAll(), which standard input reaches directly. Failures
 * come back as text ready to print, naming the input and the cause.
 */
#include "albrisactl/document_input.h"

#include "model/state_document.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace albrisa::ctl {

namespace {

// What strerror says, starting in lower case to follow "cannot open X: ".
std::string reason(int error) {
    std::string text = std::strerror(error);
    // Only an ASCII capital is changed, so "No such file or directory" becomes "no such file or
    // directory" and other text stays as it is.
    if (!text.empty() && text.front() >= 'A' && text.front() <= 'Z') {
        text.front() = static_cast<char>(text.front() - 'A' + 'a');
    }
    return text;
}

std::string tooLarge(const std::string& name) {
    return name + " has more than " + std::to_string(maximumStateDocumentSize) +
           " bytes, more than any state document";
}

// Up to maximumStateDocumentSize + 1 bytes, so a longer input shows as one.
std::expected<std::string, std::string> readAll(int fd, const std::string& name,
                                                std::size_t expectedSize) {
    constexpr std::size_t limit = maximumStateDocumentSize + 1;
    std::string bytes;
    // The expected size is only a hint for the allocation, capped at the limit; the loop decides
    // how much is really read.
    bytes.reserve(std::min(expectedSize, limit));
    char chunk[65536];
    while (bytes.size() < limit) {
        // Never asks beyond the limit: with 5 bytes left to it, the request is for 5, not a full
        // chunk.
        const ssize_t count = ::read(fd, chunk, std::min(sizeof chunk, limit - bytes.size()));
        if (count > 0) {
            bytes.append(chunk, static_cast<std::size_t>(count));
        } else if (count == 0) {
            break;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Standard input may have been left non-blocking by whoever shares it.
            pollfd wait{fd, POLLIN, 0};
            ::poll(&wait, 1, -1);
        } else if (errno != EINTR) {
            return std::unexpected("cannot read " + name + ": " + reason(errno));
        }
    }
    if (bytes.size() > maximumStateDocumentSize) {
        return std::unexpected(tooLarge(name));
    }
    return bytes;
}

// Closes the file however the reading ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor a second time, when the number may already belong to
    // another file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::expected<std::string, std::string> readDocument(const std::optional<std::string>& path) {
    if (!path || *path == "-") {
        return readAll(STDIN_FILENO, "standard input", 0);
    }
    // Non-blocking, so opening a FIFO with no writer returns at once and is refused below.
    const FileDescriptor file(::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        return std::unexpected("cannot open " + *path + ": " + reason(errno));
    }
    struct stat status{};
    if (::fstat(file.get(), &status) != 0) {
        return std::unexpected("cannot open " + *path + ": " + reason(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        // Opening a directory for reading succeeds, so the error that read() would give is
        // reported here instead.
        return std::unexpected("cannot open " + *path + ": " + reason(EISDIR));
    }
    if (!S_ISREG(status.st_mode)) {
        return std::unexpected("cannot open " + *path + ": not a regular file");
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maximumStateDocumentSize) {
        return std::unexpected(tooLarge(*path));
    }
    // The size from fstat may be out of date if the file is still growing; readAll() counts for
    // itself and refuses it if it passes the limit.
    return readAll(file.get(), *path, static_cast<std::size_t>(status.st_size) + 1);
}

} // namespace albrisa::ctl
