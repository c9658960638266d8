// The profile reader on real files: odd and bad files, huge ones, and the cache.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "catalogue/profile.h"
#include "test_files.h"

namespace skarvel {
namespace {

using test::TempDir;
using test::write_file;

// Runs a lookup in a child process so that a reader that blocks (on a fifo, a
// device) fails the test after a few seconds instead of hanging it.
// Returns the child's count, or -1 when it had to be stopped.
long count_in_child(const std::filesystem::path& file) {
    const pid_t child = ::fork();
    if (child == 0) {
        const ProfileValue got = read_profile_string(file, "s", "k", 80);
        ::_exit(got.count > 100 ? 100 : static_cast<int>(got.count));
    }
    for (int waited_ms = 0; waited_ms < 5000; waited_ms += 10) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

TEST(ProfileFile, ReadsACatalogueFixtureLikeItsBytes) {
    const std::filesystem::path fixture = SKARVEL_TEST_DATA "/catalogue/patch.ini";
    std::ifstream in(fixture, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());

    struct Ask {
        const char* section;
        const char* key;
        std::size_t capacity;
        std::string value;
    };
    const Ask asks[] = {
        {"file1", "pavadinimas", 80, "Tiltai 2 pataisa"},
        {"FILE1", "rusis", 80, "Strategija"},
        {"file1", "install", 80, "patch\\tiltai2\\setup.exe"},
        {"file2", "pavadinimas", 80, "none"},
        {"file3", "pavadinimas", 80, "ab"},
        {"file1", "aprasymas", 250, std::string(249, 'x')},
        {"file1", "kurejas", 80, "\xDE" "aidim\xF8 dirbtuv\xEB"},  // Windows-1257 bytes, as stored
        {"file9", "pavadinimas", 80, ""},
    };
    for (const Ask& ask : asks) {
        SCOPED_TRACE(std::string(ask.section) + "/" + ask.key);
        const ProfileValue from_file = read_profile_string(fixture, ask.section, ask.key, ask.capacity);
        const ProfileValue from_bytes = read_profile_string_from_bytes(bytes, ask.section, ask.key, ask.capacity);
        EXPECT_EQ(from_file.value, ask.value);
        EXPECT_EQ(from_file.count, ask.value.size());
        EXPECT_EQ(from_bytes.value, from_file.value);
    }
}

TEST(ProfileFile, WhatCannotBeReadGivesCountZeroWithoutBlocking) {
    TempDir dir;
    write_file(dir / "good.ini", "[s]\nk=value\n");
    ASSERT_EQ(count_in_child(dir / "good.ini"), 5);  // the child really reads

    std::filesystem::create_directory(dir / "folder.ini");
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    std::filesystem::create_symlink("loop.ini", dir / "loop.ini");
    std::filesystem::create_symlink("missing.ini", dir / "dangling.ini");

    const std::filesystem::path cases[] = {
        dir / "missing.ini", dir / "folder.ini", dir / "fifo.ini", dir / "loop.ini", dir / "dangling.ini",
        "/dev/zero",         "/dev/null",        "",
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(count_in_child(file), 0);
        EXPECT_EQ(read_profile_string(file, "s", "k", 80).count, 0u);
    }
}

TEST(ProfileFile, UnreadableFileGivesCountZero) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files of any mode";
    TempDir dir;
    write_file(dir / "locked.ini", "[s]\nk=value\n");
    ::chmod((dir / "locked.ini").c_str(), 0);
    const ProfileValue got = read_profile_string(dir / "locked.ini", "s", "k", 80);
    EXPECT_EQ(got.count, 0u);
    EXPECT_EQ(got.value, "");
}

TEST(ProfileFile, BinaryGarbageIsReadWithoutHarm) {
    std::mt19937 random(20240501);
    auto garbage = [&](std::size_t size) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
        return bytes;
    };
    TempDir dir;
    // Plain garbage, garbage behind each byte-order mark (UTF-16 garbage holds
    // unpaired surrogates), and a real section amid garbage.
    const std::string prefixes[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    for (const std::string& prefix : prefixes) {
        write_file(dir / "garbage.ini", prefix + garbage(256 * 1024));
        clear_profile_cache();
        const ProfileValue got = read_profile_string(dir / "garbage.ini", "s", "k", 80);
        EXPECT_EQ(got.count, got.value.size());
        EXPECT_LE(got.count, 79u);
    }
    write_file(dir / "mixed.ini", garbage(64 * 1024) + "\n[catalogue]\nk=found\n" + garbage(64 * 1024));
    EXPECT_EQ(read_profile_string(dir / "mixed.ini", "catalogue", "k", 80).value, "found");
}

TEST(ProfileFile, HundredMegabyteFileIsRead) {
    TempDir dir;
    const auto file = dir / "huge.ini";
    {
        std::ofstream out(file, std::ios::binary);
        std::string block;
        for (int i = 0; block.size() < (1u << 20); ++i) {
            block += "[filler" + std::to_string(i) + "]\r\npavadinimas=filler entry with some text\r\n";
        }
        for (int i = 0; i < 100; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
        out << "[last]\r\nk=found at the end\r\n";
    }
    ASSERT_GE(std::filesystem::file_size(file), 100u << 20);
    EXPECT_EQ(read_profile_string(file, "last", "k", 80).value, "found at the end");
    EXPECT_EQ(read_profile_string(file, "filler7", "pavadinimas", 7).value, "filler");
    EXPECT_EQ(read_profile_string(file, "nowhere", "k", 80).count, 0u);
}

TEST(ProfileFile, MegabyteLineIsCutOrKeptWhole) {
    TempDir dir;
    const std::string long_value(1 << 20, 'x');
    write_file(dir / "long.ini", "[s]\nk=" + long_value + "\nafter=v\n");
    const ProfileValue cut = read_profile_string(dir / "long.ini", "s", "k", 65536);
    EXPECT_EQ(cut.count, 65535u);
    EXPECT_EQ(cut.value, std::string(65535, 'x'));
    EXPECT_EQ(read_profile_string(dir / "long.ini", "s", "k", long_value.size() + 1).value, long_value);
    EXPECT_EQ(read_profile_string(dir / "long.ini", "s", "after", 80).value, "v");
}

// The cache: a file whose identity, size and time are unchanged is not read
// again; any change to them is seen at once.
class ProfileCacheTest : public testing::Test {
protected:
    void SetUp() override {
        set_profile_cache_enabled(true);
        clear_profile_cache();
    }
    void TearDown() override { set_profile_cache_enabled(true); }

    std::string read(const std::filesystem::path& file) {
        return read_profile_string(file, "s", "k", 80).value;
    }

    TempDir dir;
    const std::time_t an_hour_ago = std::time(nullptr) - 3600;
};

TEST_F(ProfileCacheTest, UnchangedFileIsNotReadAgain) {
    const auto file = dir / "a.ini";
    write_file(file, "[s]\nk=old\n");
    test::set_mtime(file, an_hour_ago, 123456789);
    ASSERT_EQ(read(file), "old");

    // Same size, same time: only the cache can still answer "old".
    write_file(file, "[s]\nk=new\n");
    test::set_mtime(file, an_hour_ago, 123456789);
    EXPECT_EQ(read(file), "old");

    clear_profile_cache();
    EXPECT_EQ(read(file), "new");
}

TEST_F(ProfileCacheTest, AnyChangeOfIdentitySizeOrTimeIsSeen) {
    const auto file = dir / "a.ini";
    write_file(file, "[s]\nk=one\n");
    test::set_mtime(file, an_hour_ago, 5);
    ASSERT_EQ(read(file), "one");

    write_file(file, "[s]\nk=two\n");
    test::set_mtime(file, an_hour_ago, 6);  // a nanosecond later
    EXPECT_EQ(read(file), "two");

    write_file(file, "[s]\nk=three\n");  // longer
    test::set_mtime(file, an_hour_ago, 6);
    EXPECT_EQ(read(file), "three");

    // Another file put in its place: same size and time, another inode.
    write_file(dir / "b.ini", "[s]\nk=four!\n");
    test::set_mtime(dir / "b.ini", an_hour_ago, 6);
    std::filesystem::rename(dir / "b.ini", file);
    EXPECT_EQ(read(file), "four!");

    std::filesystem::remove(file);
    EXPECT_EQ(read(file), "");
}

TEST_F(ProfileCacheTest, FreshlyWrittenFileIsNotKept) {
    // Two writes within one tick of the file system's clock leave the same
    // time behind; a file that new must be read every time.
    const auto file = dir / "a.ini";
    const std::time_t now = std::time(nullptr);
    write_file(file, "[s]\nk=old\n");
    test::set_mtime(file, now);
    ASSERT_EQ(read(file), "old");
    write_file(file, "[s]\nk=new\n");
    test::set_mtime(file, now);
    EXPECT_EQ(read(file), "new");
}

TEST_F(ProfileCacheTest, DisabledCacheReadsEveryTime) {
    const auto file = dir / "a.ini";
    write_file(file, "[s]\nk=old\n");
    test::set_mtime(file, an_hour_ago);
    ASSERT_EQ(read(file), "old");
    set_profile_cache_enabled(false);
    write_file(file, "[s]\nk=new\n");
    test::set_mtime(file, an_hour_ago);
    EXPECT_EQ(read(file), "new");
}

TEST_F(ProfileCacheTest, CachedAnswersEqualFreshOnes) {
    // Every rule is applied to the cached file just as to a fresh read.
    const auto file = dir / "a.ini";
    write_file(file, "\xEF\xBB\xBF[S]\r\n;k=no\r\n k = \"quoted \" \r\n[s]\r\nk=second\r\n[t]\r\nk=abcdef\r\n");
    test::set_mtime(file, an_hour_ago);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first read" : "from the cache");
        EXPECT_EQ(read_profile_string(file, "s", "k", 80).value, "quoted ");
        EXPECT_EQ(read_profile_string(file, "T", "K", 4).value, "abc");
        EXPECT_EQ(read_profile_string(file, "t", "k", 1).count, 0u);
        EXPECT_EQ(read_profile_string(file, "u", "k", 80).count, 0u);
    }
}

}  // namespace
}  // namespace skarvel
