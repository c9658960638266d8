// One action, one state of each catalogue file: inside a snapshot a file
// being written is read once, and its lookups agree with one another.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "catalogue/profile.h"
#include "test_files.h"

namespace skarvel {
namespace {

class ProfileSnapshotTest : public testing::Test {
protected:
    // The usual settling time: a file just written is not kept by the cache,
    // as a catalogue being written is not.
    void SetUp() override {
        set_profile_cache_enabled(true);
        reset_profile_settle_time();
        clear_profile_cache();
    }
    test::TempDir dir;
};

TEST_F(ProfileSnapshotTest, FileBeingWrittenIsReadOncePerSnapshot) {
    const auto file = dir.path() / "a.ini";
    const auto other = dir.path() / "b.ini";
    test::write_file(file, "[file1]\npavadinimas=Pirmas\nkurejas=Vienas\n[file2]\npavadinimas=Antras\n");
    test::write_file(other, "[file1]\npavadinimas=Kitas\n");

    // Without a snapshot, each lookup of a file just changed reads it.
    std::uint64_t reads = profile_files_read();
    read_profile_string(file, "file1", "pavadinimas", 80);
    read_profile_string(file, "file1", "kurejas", 80);
    EXPECT_EQ(profile_files_read(), reads + 2);

    reads = profile_files_read();
    {
        ProfileSnapshot action;
        EXPECT_EQ(read_profile_string(file, "file1", "pavadinimas", 80).value, "Pirmas");
        // Written again in the middle of the action: the action goes on with
        // the state it saw first, missing keys included.
        test::write_file(file, "[file1]\npavadinimas=Naujas\nkurejas=Kitas\n[file2]\npavadinimas=Antras\n[file3]\nx=y\n");
        {
            ProfileSnapshot nested;
            EXPECT_EQ(read_profile_string(file, "file1", "kurejas", 80).value, "Vienas");
        }
        EXPECT_EQ(read_profile_string(file, "FILE2", "pavadinimas", 80).value, "Antras");
        EXPECT_EQ(read_profile_string(file, "file3", "x", 80).count, 0u);
        EXPECT_EQ(read_profile_string(other, "file1", "pavadinimas", 80).value, "Kitas");
        // A file missing at its first lookup stays missing for the action.
        EXPECT_EQ(read_profile_string(dir.path() / "c.ini", "s", "k", 80).count, 0u);
        test::write_file(dir.path() / "c.ini", "[s]\nk=now\n");
        EXPECT_EQ(read_profile_string(dir.path() / "c.ini", "s", "k", 80).count, 0u);
        EXPECT_EQ(profile_files_read(), reads + 2);
    }
    // The next action sees the file as it is now.
    {
        ProfileSnapshot action;
        EXPECT_EQ(read_profile_string(file, "file1", "pavadinimas", 80).value, "Naujas");
        EXPECT_EQ(read_profile_string(file, "file3", "x", 80).value, "y");
        EXPECT_EQ(read_profile_string(dir.path() / "c.ini", "s", "k", 80).value, "now");
    }
}

// A large file being written is read in an action only as far as its first
// lines answer: a value found there, or a key missing from a section that
// ends there. Any other lookup reads the rest, to the size the file had
// when the action opened it, and every answer is the whole file's.
TEST_F(ProfileSnapshotTest, LargeFileBeingWrittenIsReadAsFarAsItsAnswers) {
    std::string bytes = "[file1]\r\npavadinimas=Pirmas\r\n[file2]\r\npavadinimas=Antras\r\n";
    bytes += "[long]\r\n";
    while (bytes.size() < (3u << 20) / 2) bytes += "k=a line of the long section, to carry it past the first lines\r\n";
    bytes += "across=the long section's last key\r\n[pad]\r\n";
    while (bytes.size() < (3u << 20)) bytes += "; padding\r\n";
    bytes += "[last]\r\nk=at the end\r\n";
    const auto file = dir.path() / "big.ini";
    test::write_file(file, bytes);

    const std::uint64_t reads = profile_files_read();
    {
        ProfileSnapshot action;
        EXPECT_EQ(read_profile_string(file, "file1", "pavadinimas", 80).value, "Pirmas");
        EXPECT_EQ(read_profile_string(file, "FILE2", "pavadinimas", 80).value, "Antras");
        EXPECT_EQ(read_profile_string(file, "file1", "missing", 80).count, 0u);
        EXPECT_EQ(profile_files_read(), reads) << "the first lines answer these";
        // Appended to meanwhile: the action reads the file to the size it had.
        std::ofstream(file, std::ios::binary | std::ios::app) << "[appended]\r\nk=later\r\n";
        EXPECT_EQ(read_profile_string(file, "last", "k", 80).value, "at the end");
        EXPECT_EQ(profile_files_read(), reads + 1);
        EXPECT_EQ(read_profile_string(file, "appended", "k", 80).count, 0u);
        EXPECT_EQ(profile_files_read(), reads + 1);
    }
    // Every lookup answers as the whole file's bytes do, whichever comes first.
    const std::pair<const char*, const char*> asks[] = {
        {"file1", "pavadinimas"}, {"long", "k"}, {"long", "across"}, {"long", "missing"},
        {"pad", "k"}, {"last", "k"}, {"none", "k"}, {"file2", "missing"},
    };
    for (const auto& [first_section, first_key] : asks) {
        ProfileSnapshot action;
        read_profile_string(file, first_section, first_key, 80);
        for (const auto& [section, key] : asks) {
            SCOPED_TRACE(std::string(first_section) + "/" + first_key + " first, then " + section + "/" + key);
            EXPECT_EQ(read_profile_string(file, section, key, 80).value,
                      read_profile_string_from_bytes(bytes, section, key, 80).value);
        }
    }
}

}  // namespace
}  // namespace skarvel
