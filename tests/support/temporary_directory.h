#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace albrisa::test {

// A fresh directory under the system's temporary directory, removed with its contents.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a file at a path relative to the directory, creating its folders.
    void write(const std::filesystem::path& relative, std::string_view content = "") const;

private:
    std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& path);

// Replaces the content of a file.
void writeFileBytes(const std::filesystem::path& path, std::string_view bytes);

} // namespace albrisa::test
