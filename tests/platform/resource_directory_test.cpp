/*
 * Tests the search for the resource directory in its two steps: listing the candidate paths in
 * order of precedence, then picking the first that is a directory.
 */
#include "platform/resource_directory.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <array>

namespace albrisa {
namespace {

using Paths = std::vector<std::filesystem::path>;

TEST(ResourceDirectory, CandidatesComeInOrderOfPrecedence) {
    const std::array<std::filesystem::path, 2> fallbacks{"/src/resources", "/usr/share/albrisa"};
    // The executable's own folder gives the second candidate. The ".." must stay as written,
    // because paths compare element by element and a normalised /opt/albrisa/share/albrisa would
    // not be equal.
    EXPECT_EQ(resourceDirectoryCandidates("/custom", "/opt/albrisa/bin/albrisa", fallbacks),
              (Paths{"/custom", "/opt/albrisa/bin/../share/albrisa", "/src/resources",
                     "/usr/share/albrisa"}));
    // An unset or empty variable and an unknown executable are skipped.
    EXPECT_EQ(resourceDirectoryCandidates(nullptr, "", fallbacks),
              (Paths{"/src/resources", "/usr/share/albrisa"}));
    EXPECT_EQ(resourceDirectoryCandidates("", "/opt/albrisa/bin/albrisa", {}),
              (Paths{"/opt/albrisa/bin/../share/albrisa"}));
}

TEST(ResourceDirectory, TheFirstExistingDirectoryWins) {
    const test::TemporaryDirectory root;
    root.write("file", "not a directory");
    root.write("second/sounds/a.caf");
    root.write("third/x");
    // A missing path, a regular file and an empty path are passed over. Both second and third
    // exist, so the earlier one must win.
    EXPECT_EQ(firstExistingDirectory(Paths{root.path() / "missing", root.path() / "file", "",
                                           root.path() / "second", root.path() / "third"}),
              root.path() / "second");
    EXPECT_EQ(firstExistingDirectory(Paths{root.path() / "missing"}), std::nullopt);
}

} // namespace
} // namespace albrisa
