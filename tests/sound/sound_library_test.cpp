/*
 * Tests how a sound library is read from a directory, how it finds files and titles, and which
 * names count as plain file names. The fixture fills one temporary directory with sounds and
 * decoys, and a second with a sound that must stay out of reach. Its tests write a Sounds.json, or
 * leave it out, load the library and compare the list with the catalogue's entries or with the
 * fallback made from the files themselves.
 */
#include "sound/sound_file_name.h"
#include "sound/sound_library.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

namespace albrisa {
namespace {

using test::TemporaryDirectory;

// What loading gives without a usable catalogue: sorted by file, each title being the name without
// its last extension, so c.d.caf becomes "c.d".
std::vector<SoundInfo> fallbackABC() {
    return {{"a.caf", "a"}, {"b.caf", "b"}, {"c.d.caf", "c.d"}};
}

// A sound directory with a.caf, b.caf and c.d.caf beside files the catalogue must ignore.
class SoundDirectory : public testing::Test {
protected:
    // Files are written out of order so that the fallback's sorting shows. The decoys differ from
    // a sound in one way each: another extension, capitals, a leading dot, a subdirectory, and a
    // directory that is itself named like a sound.
    SoundDirectory() {
        for (const char* name : {"b.caf", "c.d.caf", "a.caf", "notes.txt", "B.CAF", ".hidden.caf",
                                 "sub/inner.caf", "folder.caf/x"}) {
            sounds.write(name, "x");
        }
        outside.write("outside.caf", "x");
    }

    SoundLibrary loadWithCatalogue(std::string_view json) {
        sounds.write("Sounds.json", json);
        return SoundLibrary::load(sounds.path());
    }

    TemporaryDirectory sounds;
    TemporaryDirectory outside;
};

// The listed order stands even though it is not alphabetical, a file listed twice stays twice with
// both titles, and an unknown key such as "extra" does no harm.
TEST_F(SoundDirectory, KeepsListedSoundsInFileOrderAndDropsMissingOnes) {
    const auto library = loadWithCatalogue(R"([
        {"file": "b.caf", "title": "Campanas"},
        {"file": "missing.caf", "title": "Perdido"},
        {"file": "a.caf", "title": "Marimba", "extra": 1},
        {"file": "b.caf", "title": "Otra vez"}
    ])");
    EXPECT_EQ(library.sounds(),
              (std::vector<SoundInfo>{
                  {"b.caf", "Campanas"}, {"a.caf", "Marimba"}, {"b.caf", "Otra vez"}}));
    EXPECT_EQ(library.directory(), sounds.path());
}

// One malformed entry discards the whole list: where a.caf is valid and b.caf has no title, all
// three files are still expected under their fallback titles. The same holds when no listed file
// exists.
TEST_F(SoundDirectory, FallsBackToTheSortedSoundFiles) {
    struct Case {
        const char* name;
        const char* json; // nullptr: no catalogue file
    };
    for (const Case& c : {
             Case{"no catalogue", nullptr},
             Case{"invalid JSON", R"([{"file": "a.caf", "title": "A"})"},
             Case{"not an array", R"({"file": "a.caf", "title": "A"})"},
             Case{"entry without title", R"([{"file": "a.caf", "title": "A"}, {"file": "b.caf"}])"},
             Case{"title not a text", R"([{"file": "a.caf", "title": 3}])"},
             Case{"entry not an object", R"([{"file": "a.caf", "title": "A"}, "b.caf"])"},
             Case{"every file missing", R"([{"file": "x.caf", "title": "X"}])"},
             Case{"empty list", "[]"},
         }) {
        SCOPED_TRACE(c.name);
        // The cases share one directory, so the previous case's catalogue has to go or "no
        // catalogue" would not be tested wherever it stood in the list.
        std::filesystem::remove(sounds.path() / "Sounds.json");
        const auto library = c.json ? loadWithCatalogue(c.json) : SoundLibrary::load(sounds.path());
        EXPECT_EQ(library.sounds(), fallbackABC());
    }
}

TEST_F(SoundDirectory, NamesOutsideTheDirectoryAreMissing) {
    // Climbs out of the sound directory and into its sibling, which works because both temporary
    // directories have the same parent.
    const std::string escape = "../" + outside.path().filename().string() + "/outside.caf";
    const auto library = loadWithCatalogue(R"([
        {"file": ")" + escape + R"(", "title": "Fuera"},
        {"file": "sub/inner.caf", "title": "Dentro"},
        {"file": ".hidden.caf", "title": "Oculto"},
        {"file": ")" + (outside.path() / "outside.caf").string() +
                                           R"(", "title": "Absoluto"},
        {"file": "a.caf", "title": "Marimba"}
    ])");
    // One usable entry is enough to keep the catalogue: the refused names are dropped singly and
    // the fallback is not used.
    EXPECT_EQ(library.sounds(), (std::vector<SoundInfo>{{"a.caf", "Marimba"}}));

    // Proves that the path does reach a file, so the nullopt below comes from refusing the name
    // and not from a file that is absent.
    ASSERT_TRUE(std::filesystem::exists(sounds.path() / escape));
    for (const std::string& name :
         {escape, std::string("sub/inner.caf"), std::string(".hidden.caf"),
          std::string("missing.caf"), std::string("folder.caf"), std::string(".."),
          std::string("")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(library.location(name), std::nullopt);
    }
    EXPECT_EQ(library.location("a.caf"), sounds.path() / "a.caf");
}

// Refused names count like missing files: with no entry left, the list falls back.
TEST_F(SoundDirectory, OnlyUnsafeNamesListedFallsBack) {
    EXPECT_EQ(loadWithCatalogue(R"([{"file": "sub/inner.caf", "title": "Dentro"}])").sounds(),
              fallbackABC());
}

TEST(SoundLibrary, MissingDirectoryGivesAnEmptyCatalogue) {
    const auto library = SoundLibrary::load("/nonexistent/albrisa/sounds");
    EXPECT_TRUE(library.sounds().empty());
    EXPECT_EQ(library.location("a.caf"), std::nullopt);
}

// Titles come from the list alone, so the library needs no directory here. For a file that is not
// listed only the last extension goes: a.b.caf gives "a.b", while a leading dot or a dot in a
// directory's name starts no extension.
TEST(SoundLibrary, TitleOfAFileIsTheFirstEntrysOrTheNameWithoutExtension) {
    const SoundLibrary library({},
                               {{"a.caf", "Campanas"}, {"b.caf", "Marimba"}, {"a.caf", "Segundo"}});
    struct Case {
        const char* file;
        const char* title;
    };
    for (const Case& c : {Case{"a.caf", "Campanas"}, Case{"b.caf", "Marimba"},
                          Case{"gone.caf", "gone"}, Case{"a.b.caf", "a.b"}, Case{"noext", "noext"},
                          Case{".hidden", ".hidden"}, Case{"dir.x/name", "dir.x/name"}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(library.title(c.file), c.title);
    }
}

TEST(SoundFileName, IsPlainOnlyForANameDirectlyInTheDirectory) {
    using namespace std::string_view_literals;
    // Two dots inside a name are harmless; only as a whole name do they mean the parent directory.
    for (const std::string_view name : {"a.caf"sv, "a..b.caf"sv, "Campanas del alba.caf"sv}) {
        EXPECT_TRUE(isPlainFileName(name)) << name;
    }
    // The sv suffix keeps the length of the name with a null character at 6; read as a C string it
    // would end after "a". A backslash is refused although Linux allows it in file names.
    for (const std::string_view name : {""sv, "."sv, ".."sv, ".caf"sv, "../a.caf"sv, "a/b.caf"sv,
                                        "/a.caf"sv, "a\\b.caf"sv, "a\0.caf"sv}) {
        EXPECT_FALSE(isPlainFileName(name)) << name;
    }
}

} // namespace
} // namespace albrisa
