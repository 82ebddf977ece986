/*
 * Resolves paths against the source root that ALBRISA_TEST_SOURCE_DIR fixes at compile time, and
 * reads files there through fileBytes().
 */
#include "support/fixture_path.h"

#include "support/temporary_directory.h"

namespace albrisa::test {

std::filesystem::path sourceDirectory() {
    return ALBRISA_TEST_SOURCE_DIR;
}

std::filesystem::path sourcePath(const std::filesystem::path& relative) {
    return sourceDirectory() / relative;
}

std::string sourceFileBytes(const std::filesystem::path& relative) {
    return fileBytes(sourcePath(relative));
}

} // namespace albrisa::test
