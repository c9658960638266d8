// Catalogue paths and lookups: where the files lie, the counted rule, "none".
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <string>

#include "catalogue/lookup.h"
#include "catalogue/paths.h"
#include "catalogue/profile.h"
#include "test_files.h"

namespace skarvel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

// The running test program's folder, asked of the system.
fs::path own_folder() {
#ifdef _WIN32
    wchar_t name[32768];
    // The returned length leaves out the terminator, so the path is built from exactly that many
    // characters.
    const DWORD length = GetModuleFileNameW(nullptr, name, 32768);
    return fs::path(std::wstring(name, length)).parent_path();
#else
    // The kernel keeps this link pointed at the running program, so the answer does not depend on
    // the working directory or on how the program was started.
    return fs::read_symlink("/proc/self/exe").parent_path();
#endif
}

// The catalogue home is state shared by the whole process. Resetting it after each test keeps one
// test's folder from leaking into the next.
class CatalogueHome : public testing::Test {
protected:
    void TearDown() override { set_catalogue_home({}); }
};

// The empty path is set twice on purpose: the second time shows that it brings the default back
// after an override, rather than leaving the last folder in force.
TEST_F(CatalogueHome, IsTheExecutablesFolderUnlessSet) {
    set_catalogue_home({});
    EXPECT_EQ(catalogue_home(), own_folder());
    set_catalogue_home("/media/disc/menu");
    EXPECT_EQ(catalogue_home(), fs::path("/media/disc/menu"));
    set_catalogue_home({});
    EXPECT_EQ(catalogue_home(), own_folder());
}

// The home is joined with a forward slash, but a backslash stands between data and the file name,
// since these are catalogue names still to be resolved. A home of "/" must not give a doubled
// slash, and the long one must come through uncut.
TEST_F(CatalogueHome, ComposesTitleAndCategoryPaths) {
    struct Row {
        std::string home;
        std::string title;
        std::string patch;
    };
    const std::string deep = "/" + std::string(300, 'd') + "/menu";  // far past 159 characters
    const Row rows[] = {
        {"/media/disc/menu", "/media/disc/menu/data\\data.ini", "/media/disc/menu/data\\patch.ini"},
        {"/", "/data\\data.ini", "/data\\patch.ini"},
        {deep, deep + "/data\\data.ini", deep + "/data\\patch.ini"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.home);
        set_catalogue_home(row.home);
        EXPECT_EQ(title_file_path(), row.title);
        EXPECT_EQ(category_file_path("patch.ini"), row.patch);
    }
}

// A collection burned to disc with Windows letter case.
class Catalogue : public CatalogueHome {
protected:
    void SetUp() override {
        write_file(dir / "DATA/DATA.INI", "[Skarvel]\r\npavadinimas=Demo diskas 2003\r\n");
        // The value lengths are chosen around the limits tested below: three and two bytes for the
        // counting rule, 300 and 100 for cuts at capacities 250 and 80. The last literal is split
        // after \xDE because the following "a" would otherwise be read as another hex digit.
        write_file(dir / "DATA/Patch.ini",
                   "[file1]\r\npavadinimas=abc\r\nkurejas=ab\r\nleidejas=None\r\n"
                   "tipas=none\r\naprasymas=" + std::string(300, 'y') + "\r\n"
                   "dydis=" + std::string(100, 'z') + "\r\nrusis=\xDE" "aidimas\r\n");
        // The inherited TearDown resets this before dir is destroyed, so the home does not outlive
        // its folder.
        set_catalogue_home(dir.path());
    }
    TempDir dir;
};

TEST_F(Catalogue, LooksUpThroughTheResolver) {
    EXPECT_EQ(title_lookup().value, "Demo diskas 2003");
    struct Row {
        const char* file;
        const char* key;
        std::size_t capacity;
        std::string value;
        bool counts;
    };
    // A value counts from three bytes upwards, whatever it says, so "None" and "none" count too. A
    // cut value keeps one byte less than the capacity: 300 letters asked for with 250 give 249.
    const Row rows[] = {
        {"patch.ini", "pavadinimas", 80, "abc", true},  // exactly three bytes count
        {"patch.ini", "kurejas", 80, "ab", false},      // two do not
        {"PATCH.INI", "pavadinimas", 80, "abc", true},
        {"patch.ini", "leidejas", 80, "None", true},
        {"patch.ini", "tipas", 80, "none", true},
        {"patch.ini", "aprasymas", 250, std::string(249, 'y'), true},
        {"patch.ini", "dydis", 80, std::string(79, 'z'), true},
        {"patch.ini", "rusis", 80, "\xDE" "aidimas", true},  // bytes as stored
        {"patch.ini", "missing", 80, "", false},
        {"video.ini", "pavadinimas", 80, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + row.key);
        const Lookup got = catalogue_lookup(row.file, "file1", row.key, row.capacity);
        EXPECT_EQ(got.value, row.value);
        // The count is the length after the cut, not the length in the file.
        EXPECT_EQ(got.count, row.value.size());
        EXPECT_EQ(got.counts(), row.counts);
    }
}

TEST_F(Catalogue, NoneIsComparedByteForByte) {
    EXPECT_TRUE(is_none("none"));
    for (const char* other : {"None", "NONE", "none ", " none", "non", "nonee", ""}) {
        EXPECT_FALSE(is_none(other)) << other;
    }
}

TEST_F(Catalogue, MissingDataFolderCountsNothing) {
    // This folder is never created, so both the title and the category file are missing.
    set_catalogue_home(dir / "elsewhere");
    EXPECT_EQ(title_lookup().count, 0u);
    EXPECT_FALSE(catalogue_lookup("patch.ini", "file1", "pavadinimas", 80).counts());
}

TEST_F(Catalogue, LookupInTakesResolverNames) {
    // The whole path is given at once, with backslashes and other letter case than the
    // DATA/Patch.ini on disk; section and key differ in case as well.
    const Lookup got = lookup_in((dir.path().string() + "\\data\\PATCH.INI"), "FILE1", "Pavadinimas", 80);
    EXPECT_EQ(got.value, "abc");
}

}  // namespace
}  // namespace skarvel
