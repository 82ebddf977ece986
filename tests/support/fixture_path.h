#pragma once

#include <filesystem>
#include <string>

namespace albrisa::test {

// The source tree's root, compiled into the support library.
std::filesystem::path sourceDirectory();

// A file of the source tree, by its path from the root ("tests/model/fixtures/x.json").
std::filesystem::path sourcePath(const std::filesystem::path& relative);

// The bytes of a source file; empty when it cannot be read.
std::string sourceFileBytes(const std::filesystem::path& relative);

} // namespace albrisa::test
