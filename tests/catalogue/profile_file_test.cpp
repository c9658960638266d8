// The profile reader on real files: odd and bad files, huge ones, and the cache.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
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
#ifdef _WIN32
// Windows has no fork: the lookup runs on a thread of its own, left behind
// (and ended with the process) when it blocks. A plain Win32 thread and a
// wait on its handle: a promise waited on with a time limit sometimes missed
// the value under Wine and reported a lookup of milliseconds as blocked.
struct LookupJob {
    std::filesystem::path file;
    long count = -1;
};

DWORD WINAPI run_lookup(LPVOID param) {
    auto* job = static_cast<LookupJob*>(param);
    const ProfileValue got = read_profile_string(job->file, "s", "k", 80);
    job->count = got.count > 100 ? 100 : static_cast<long>(got.count);
    return 0;
}

long count_in_child(const std::filesystem::path& file) {
    // Not freed when the thread blocks: it may still write to it.
    auto* job = new LookupJob{file};
    HANDLE thread = CreateThread(nullptr, 0, run_lookup, job, 0, nullptr);
    if (thread == nullptr) {
        delete job;
        return -1;
    }
    const DWORD waited = WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    if (waited != WAIT_OBJECT_0) return -1;
    const long count = job->count;
    delete job;
    return count;
}
#else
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
#endif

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
#ifdef _WIN32
    // No fifos here, and symbolic links need a privilege: a folder, a device, nothing.
    const std::filesystem::path cases[] = {dir / "missing.ini", dir / "folder.ini", "NUL", "CON", ""};
#else
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    std::filesystem::create_symlink("loop.ini", dir / "loop.ini");
    std::filesystem::create_symlink("missing.ini", dir / "dangling.ini");

    const std::filesystem::path cases[] = {
        dir / "missing.ini", dir / "folder.ini", dir / "fifo.ini", dir / "loop.ini", dir / "dangling.ini",
        "/dev/zero",         "/dev/null",        "",
    };
#endif
    for (const auto& file : cases) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(count_in_child(file), 0);
        EXPECT_EQ(read_profile_string(file, "s", "k", 80).count, 0u);
    }
}

TEST(ProfileFile, UnreadableFileGivesCountZero) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX permission modes";
#else
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files of any mode";
    TempDir dir;
    write_file(dir / "locked.ini", "[s]\nk=value\n");
    ::chmod((dir / "locked.ini").c_str(), 0);
    const ProfileValue got = read_profile_string(dir / "locked.ini", "s", "k", 80);
    EXPECT_EQ(got.count, 0u);
    EXPECT_EQ(got.value, "");
#endif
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

// A kept file is indexed up to a bounded number of names per section and of
// sections; the names past that bound are found by scanning. Both sides of
// the bound answer as a plain scan of the bytes does. Sections are indexed
// as far as lookups have scanned, so the answers must not depend on the
// order of the lookups either: from the top, from the end, and a name past
// the bound first.
TEST(ProfileFile, FileOfManyNamesAnswersAlikeCachedOrNot) {
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes += "[n" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    bytes += "[N5]\nk=repeated\n[last]\n";
    for (int i = 0; i < 70000; ++i) bytes += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    bytes += "K69999=repeated\n[after]\nk=end\n[n69999]\nk=again\n";
    TempDir dir;
    write_file(dir / "many.ini", bytes);
    test::set_mtime(dir / "many.ini", std::time(nullptr) - 3600);
    set_profile_settle_time(std::chrono::nanoseconds(0));
    clear_profile_cache();
    const std::pair<const char*, const char*> asks[] = {
        {"n0", "k"},     {"N65535", "K"},    {"n65536", "k"},     {"n69999", "k"},  {"n5", "k"},
        {"last", "k0"},  {"last", "k65536"}, {"last", "K69999"},  {"last", "k70000"}, {"after", "k"},
        {"none", "k"},   {"n70000", "k"},    {"last", "missing"},
    };
    std::vector<std::pair<const char*, const char*>> order(std::begin(asks), std::end(asks));
    for (const char* how : {"from the top", "from the end", "past the bound first"}) {
        if (how == std::string("from the end")) std::reverse(order.begin(), order.end());
        if (how == std::string("past the bound first")) std::rotate(order.begin(), order.begin() + 2, order.end());
        clear_profile_cache();
        for (int round = 0; round < 2; ++round) {
            for (const auto& [section, key] : order) {
                SCOPED_TRACE(std::string(how) + ": " + section + "/" + key + (round ? " again" : ""));
                const ProfileValue cached = read_profile_string(dir / "many.ini", section, key, 80);
                const ProfileValue scanned = read_profile_string_from_bytes(bytes, section, key, 80);
                EXPECT_EQ(cached.value, scanned.value);
                EXPECT_EQ(cached.count, scanned.count);
            }
        }
    }
    EXPECT_EQ(read_profile_string(dir / "many.ini", "n69999", "k", 80).value, "69999");
    EXPECT_EQ(read_profile_string(dir / "many.ini", "last", "k69999", 80).value, "69999");
    reset_profile_settle_time();
}

// The cache: a file whose identity, size, times, mode and owner are
// unchanged is not read again; any change to them is seen at once. The
// fixture keeps files as soon as they are written; only the test of freshly
// written files uses the usual settling time.
class ProfileCacheTest : public testing::Test {
protected:
    void SetUp() override {
        set_profile_cache_enabled(true);
        set_profile_settle_time(std::chrono::nanoseconds(0));
        clear_profile_cache();
    }
    void TearDown() override {
        set_profile_cache_enabled(true);
        reset_profile_settle_time();
    }

    std::string read(const std::filesystem::path& file) {
        return read_profile_string(file, "s", "k", 80).value;
    }

    TempDir dir;
    const std::time_t an_hour_ago = std::time(nullptr) - 3600;
};

#ifdef _WIN32
// The change time in 100 ns steps since 1601.
std::int64_t change_time(const std::filesystem::path& file) {
    const HANDLE h = CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    FILE_BASIC_INFO basic{};
    const bool got = GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic);
    CloseHandle(h);
    return got ? basic.ChangeTime.QuadPart : 0;
}

bool same_time(std::int64_t a, std::int64_t b) { return a == b; }
#else
struct timespec change_time(const std::filesystem::path& file) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_ctim;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
#endif

// Rewrites a file in place and puts its modification time back, as `cp -p`,
// `touch -r` or an unpacker leave it, after the kernel's clock has moved on
// (it stamps change times a tick at a time).
void rewrite_keeping_mtime(const std::filesystem::path& file, std::string_view bytes, std::time_t seconds,
                           long nanoseconds) {
    const auto before = change_time(file);
    for (int tries = 0; tries < 100 && same_time(change_time(file), before); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        write_file(file, bytes);
        test::set_mtime(file, seconds, nanoseconds);
    }
}

TEST_F(ProfileCacheTest, UnchangedFileIsReadOnce) {
    const auto file = dir / "a.ini";
    write_file(file, "[s]\nk=old\n[t]\nj=other\n");
    test::set_mtime(file, an_hour_ago, 123456789);
    const std::uint64_t reads = profile_files_read();
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(read_profile_string(file, "T", "J", 80).value, "other");
    EXPECT_EQ(read_profile_string(file, "u", "k", 80).count, 0u);
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(profile_files_read(), reads + 1);

    clear_profile_cache();
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(profile_files_read(), reads + 2);
}

TEST_F(ProfileCacheTest, RewriteWithItsOldModificationTimeIsSeen) {
    // Same size, same modification time to the nanosecond: only the change
    // time tells the two apart.
    const auto file = dir / "a.ini";
    write_file(file, "[s]\nk=old\n");
    test::set_mtime(file, an_hour_ago, 123456789);
    ASSERT_EQ(read(file), "old");
    const std::uint64_t reads = profile_files_read();
    ASSERT_EQ(read(file), "old");
    ASSERT_EQ(profile_files_read(), reads) << "the file was not kept";

    rewrite_keeping_mtime(file, "[s]\nk=new\n", an_hour_ago, 123456789);
    EXPECT_EQ(read(file), "new");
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
    // times behind, change time included; a file changed that recently must
    // be read every time. Its modification time may say it is old.
    reset_profile_settle_time();
    const std::time_t now = std::time(nullptr);
    for (const std::time_t mtime : {now, an_hour_ago}) {
        SCOPED_TRACE(mtime == now ? "written now" : "written now, modification time an hour back");
        const auto file = dir / "a.ini";
        write_file(file, "[s]\nk=old\n");
        test::set_mtime(file, mtime);
        ASSERT_EQ(read(file), "old");
        write_file(file, "[s]\nk=new\n");
        test::set_mtime(file, mtime);
        EXPECT_EQ(read(file), "new");
        std::filesystem::remove(file);
    }
}

TEST_F(ProfileCacheTest, FileDatedInTheFutureIsKeptOnceItsChangeHasSettled) {
    // A disc made on a machine whose clock was ahead: its files' times lie in
    // the future, and they must not be read at every lookup for that.
    set_profile_settle_time(std::chrono::milliseconds(50));
    const auto file = dir / "a.ini";
    write_file(file, "[s]\nk=old\n");
    test::set_mtime(file, std::time(nullptr) + 86400);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::uint64_t reads = profile_files_read();
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(profile_files_read(), reads + 1);
}

#ifndef _WIN32
// Runs `body` in a child process as a user who is not root (nobody, when the
// tests run as root: root reads files of any mode). Gives the child's exit
// status, or -1 when it did not exit.
int exit_status_as_user(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

TEST_F(ProfileCacheTest, FileMadeUnreadableIsNoLongerShown) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX permission modes, nor a setuid child";
#else
    const int status = exit_status_as_user([] {
        char pattern[] = "/tmp/skarvel-mode-XXXXXX";
        if (!::mkdtemp(pattern)) return 91;
        const std::filesystem::path file = std::filesystem::path(pattern) / "a.ini";
        write_file(file, "[s]\nk=value\n");
        test::set_mtime(file, std::time(nullptr) - 3600);
        int result = 0;
        if (read_profile_string(file, "s", "k", 80).value != "value") result = 2;
        const std::uint64_t reads = profile_files_read();
        if (!result && read_profile_string(file, "s", "k", 80).value != "value") result = 2;
        if (!result && profile_files_read() != reads) result = 3;  // not kept
        ::chmod(file.c_str(), 0);
        if (!result && read_profile_string(file, "s", "k", 80).count != 0) result = 4;  // stale
        ::chmod(file.c_str(), 0644);
        if (!result && read_profile_string(file, "s", "k", 80).value != "value") result = 5;
        std::filesystem::remove_all(pattern);
        return result;
    });
    if (status == 90 || status == 91) GTEST_SKIP() << "cannot run as another user than root here";
    EXPECT_EQ(status, 0) << "2: not read, 3: not kept, 4: still shown when unreadable, 5: not read again";
#endif
}

TEST_F(ProfileCacheTest, DisabledCacheReadsEveryTime) {
    const auto file = dir / "a.ini";
    write_file(file, "[s]\nk=old\n");
    test::set_mtime(file, an_hour_ago);
    ASSERT_EQ(read(file), "old");
    set_profile_cache_enabled(false);
    const std::uint64_t reads = profile_files_read();
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(profile_files_read(), reads + 2);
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
