// Windows names on a Linux disc: separators, letter case, odd folders.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <optional>
#include <string>

#include "catalogue/resolve.h"
#include "test_files.h"

namespace skarvel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

// The disc:
//   data/patch.ini
//   Buttons/Demo.JPG, Buttons/DEMO.jpg     two spellings of one name
//   Sub (a file) and sub/f.txt             only the folder can lead on
//   žaidimai.jpg                           a UTF-8 name
//   self -> .   loop -> loop   broken -> nowhere
class Resolver : public testing::Test {
protected:
    void SetUp() override {
        write_file(dir / "data/patch.ini", "x");
#ifdef _WIN32
        // Names that differ only in case are one name here, and symbolic
        // links need a privilege: the rest of the disc cannot be made.
        write_file(dir.path() / fs::u8path("\xC5\xBE" "aidimai.jpg"), "x");
        return;
#endif
        write_file(dir / "Buttons/Demo.JPG", "x");
        write_file(dir / "Buttons/DEMO.jpg", "x");
        write_file(dir / "Sub", "x");
        write_file(dir / "sub/f.txt", "x");
        write_file(dir / "\xC5\xBE" "aidimai.jpg", "x");
        fs::create_directory_symlink(".", dir / "self");
        fs::create_symlink("loop", dir / "loop");
        fs::create_symlink("nowhere", dir / "broken");
    }

    TempDir dir;
};

struct Case {
    const char* name;
    const char* expected;  // relative to the folder, or nullptr for no match
};

#ifdef _WIN32
// The file system matches names itself; the catalogue's bytes, UTF-8 or
// Windows-1257, must reach it as the letters they stand for.
TEST_F(Resolver, ResolvesNamesThroughTheFileSystem) {
    const Case cases[] = {
        {"data\\patch.ini", "data/patch.ini"},
        {"data/patch.ini", "data/patch.ini"},
        {"DATA\\PATCH.INI", "data/patch.ini"},
        {"data\\\\patch.ini", "data/patch.ini"},
        {"data\\.\\patch.ini", "data/patch.ini"},
        {"\xC5\xBE" "aidimai.jpg", "\xC5\xBE" "aidimai.jpg"},
        {"\xC5\xBD" "AIDIMAI.JPG", "\xC5\xBE" "aidimai.jpg"},  // UTF-8 capitals
        {"\xFE" "aidimai.jpg", "\xC5\xBE" "aidimai.jpg"},      // Windows-1257 bytes
        {"\xDE" "AIDIMAI.JPG", "\xC5\xBE" "aidimai.jpg"},
        {"missing.ini", nullptr},
        {"data\\missing.ini", nullptr},
        {"missing\\patch.ini", nullptr},
        {"data\\patch.ini\\more", nullptr},
        {"zaidimai.jpg", nullptr},  // no letter stands for another
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<fs::path> got = resolve_path(c.name, dir.path());
        if (!c.expected) {
            EXPECT_FALSE(got.has_value()) << got.value_or("");
            continue;
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_TRUE(fs::equivalent(*got, dir.path() / fs::u8path(c.expected)));
    }
}
#endif

TEST_F(Resolver, ResolvesEachNameAsWindowsWould) {
#ifdef _WIN32
    GTEST_SKIP() << "case-sensitive names and symbolic links: the Linux resolver's table";
#endif
    const Case cases[] = {
        {"data\\patch.ini", "data/patch.ini"},
        {"data/patch.ini", "data/patch.ini"},
        {"DATA\\PATCH.INI", "data/patch.ini"},
        {"Data/Patch.Ini", "data/patch.ini"},
        {"data\\\\patch.ini", "data/patch.ini"},
        {"data\\.\\patch.ini", "data/patch.ini"},
        {"Buttons\\Demo.JPG", "Buttons/Demo.JPG"},  // an exact spelling wins
        {"Buttons\\DEMO.jpg", "Buttons/DEMO.jpg"},
        {"buttons\\demo.jpg", "Buttons/DEMO.jpg"},  // else the first in byte order
        {"BUTTONS\\dEmO.jPg", "Buttons/DEMO.jpg"},
        {"SUB\\F.TXT", "sub/f.txt"},               // the file "Sub" cannot hold f.txt
        {"sub", "sub"},
        {"SUB", "Sub"},
        {"\xC5\xBD" "AIDIMAI.JPG", "\xC5\xBE" "aidimai.jpg"},  // UTF-8 capitals
        {"\xFE" "aidimai.jpg", "\xC5\xBE" "aidimai.jpg"},      // Windows-1257 bytes
        {"\xDE" "AIDIMAI.JPG", "\xC5\xBE" "aidimai.jpg"},
        {"self\\self\\SELF\\data\\patch.ini", "data/patch.ini"},
        {"Buttons\\..\\DATA\\patch.ini", "data/patch.ini"},
        {"missing.ini", nullptr},
        {"data\\missing.ini", nullptr},
        {"missing\\patch.ini", nullptr},
        {"data\\patch.ini\\more", nullptr},
        {"loop", nullptr},
        {"LOOP\\x", nullptr},
        {"broken", nullptr},
        {"zaidimai.jpg", nullptr},  // no letter stands for another
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<fs::path> got = resolve_path(c.name, dir.path());
        if (!c.expected) {
            EXPECT_FALSE(got.has_value()) << got.value_or("");
            continue;
        }
        ASSERT_TRUE(got.has_value());
        // The path as found, so that the spelling chosen shows.
        EXPECT_EQ(fs::canonical(*got).lexically_relative(fs::canonical(dir.path())), fs::path(c.expected));
    }
}

TEST_F(Resolver, AbsoluteNamesIgnoreTheBase) {
    std::string name = dir.path().string() + "\\DATA\\Patch.ini";
    const auto got = resolve_path(name, "/nonexistent");
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(fs::equivalent(*got, dir / "data/patch.ini"));

    std::replace(name.begin(), name.end(), '/', '\\');
    const auto backslashed = resolve_path(name, "/nonexistent");
    ASSERT_TRUE(backslashed.has_value());
    EXPECT_TRUE(fs::equivalent(*backslashed, dir / "data/patch.ini"));
}

TEST_F(Resolver, RelativeNamesUseTheCurrentFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    const auto got = resolve_path("DATA\\patch.INI");
    const auto missing = resolve_path("data\\nothing.ini");
    fs::current_path(before);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(fs::equivalent(dir.path() / *got, dir / "data/patch.ini"));
    EXPECT_FALSE(missing.has_value());
}

TEST_F(Resolver, UnreadableFolderGivesNoMatch) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX permission modes";
#else
    if (::geteuid() == 0) GTEST_SKIP() << "root lists folders of any mode";
    write_file(dir / "locked/a.txt", "x");
    ::chmod((dir / "locked").c_str(), 0);
    EXPECT_FALSE(resolve_path("locked\\A.TXT", dir.path()).has_value());
    EXPECT_FALSE(resolve_path("LOCKED\\a.txt", dir.path()).has_value());
#endif
}

}  // namespace
}  // namespace skarvel
