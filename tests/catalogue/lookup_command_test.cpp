// skarvel-tool lookup: what it prints and how it exits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"
#include "tools/commands.h"

namespace skarvel {
namespace {

// Runs the tool's lookup entry point inside the test process and compares exit status, standard
// output and standard error with the expected text. Strings go into run_lookup, which builds an
// argument array, captures both streams around the call and hands the results back together. The
// fixture writes a small catalogue file into a temporary folder for each test, and most tests pass
// its path as the first argument. A lookup that finds nothing still exits 0 and prints a zero
// count, while malformed arguments exit 2 and leave standard output empty.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// The arguments are taken by value because argv needs writable char pointers, and these stay valid
// while args lives, which is past the call. No program name is put in front: argv[0] is already
// FILE, and an empty list gives a count of 0.
CommandRun run_lookup(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = tool::lookup(static_cast<int>(argv.size()), argv.data());
    // Both captures must end here, after the call; gtest refuses to start a new capture of a
    // stream while an old one is still open.
    CommandRun run{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return run;
}

class LookupCommand : public testing::Test {
protected:
    void SetUp() override {
        test::write_file(dir / "patch.ini",
                         "[file1]\r\npavadinimas=Tiltai 2\r\n"
                         "install=patch\\tiltai2\\setup.exe\r\n"
                         "odd=a\tb\x01\x7f\xDE\xC5\xBD\r\n");
        file = (dir / "patch.ini").string();
    }
    test::TempDir dir;
    std::string file;
};

TEST_F(LookupCommand, PrintsCountTabAndEscapedValue) {
    struct Row {
        std::vector<std::string> args;
        std::string out;
    };
    // The printed count is that of the stored bytes, taken before escaping: the install value
    // counts 23 although its doubled backslashes make 25 printed characters. Capacity 4 leaves
    // three bytes, "Til", and capacity 1 leaves none.
    const Row rows[] = {
        {{"FILE", "file1", "pavadinimas", "80"}, "8\tTiltai 2\n"},
        {{"FILE", "FILE1", "PAVADINIMAS", "4"}, "3\tTil\n"},
        {{"FILE", "file1", "install", "80"}, "23\tpatch\\\\tiltai2\\\\setup.exe\n"},
        {{"FILE", "file1", "odd", "80"}, "8\ta\\tb\\x01\\x7f\\xde\\xc5\\xbd\n"},
        {{"FILE", "file1", "pavadinimas", "1"}, "0\t\n"},
        {{"FILE", "file1", "pavadinimas", "65536"}, "8\tTiltai 2\n"},
        {{"FILE", "file1", "missing", "80"}, "0\t\n"},
        {{"FILE", "file9", "pavadinimas", "80"}, "0\t\n"},
        {{"/nonexistent/patch.ini", "file1", "pavadinimas", "80"}, "0\t\n"},
        {{"/tmp", "file1", "pavadinimas", "80"}, "0\t\n"},
    };
    // Each row is copied so that the FILE placeholder can be replaced by the fixture's path, which
    // is known only at run time.
    for (Row row : rows) {
        if (row.args[0] == "FILE") row.args[0] = file;
        SCOPED_TRACE(testing::PrintToString(row.args));
        const CommandRun run = run_lookup(row.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(LookupCommand, FileIsTakenAsGivenNotResolved) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows's file systems match names without regard to case";
#endif
    // A Windows spelling of the name is no catalogue name here.
    const CommandRun run = run_lookup({(dir / "PATCH.INI").string(), "file1", "pavadinimas", "80"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "0\t\n");
}

TEST_F(LookupCommand, FileNamedInLithuanianIsFound) {
    // The argument's bytes are UTF-8 (the tool's arguments are on Windows too).
    const std::string name = "\xC5\xBE" "aidimai.ini";
    test::write_file(dir.path() / std::filesystem::u8path(name), "[s]\r\nk=rasta\r\n");
    // The path is joined as plain text so that the name's UTF-8 bytes reach the command unchanged.
    const CommandRun run = run_lookup({dir.path().string() + "/" + name, "s", "k", "80"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "5\trasta\n");
}

TEST_F(LookupCommand, BadArgumentsPrintUsageAndExitTwo) {
    // Capacities just outside the accepted range stand beside malformed numbers. The last one is
    // 2^64 + 81, which would pass as 81 if the parser let a 64-bit value wrap.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {file, "file1", "pavadinimas"},
        {file, "file1", "pavadinimas", "80", "extra"},
        {file, "file1", "pavadinimas", "0"},
        {file, "file1", "pavadinimas", "65537"},
        {file, "file1", "pavadinimas", "-1"},
        {file, "file1", "pavadinimas", "+5"},
        {file, "file1", "pavadinimas", " 5"},
        {file, "file1", "pavadinimas", "5x"},
        {file, "file1", "pavadinimas", "0x10"},
        {file, "file1", "pavadinimas", ""},
        {file, "file1", "pavadinimas", "18446744073709551697"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(testing::PrintToString(args));
        const CommandRun run = run_lookup(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // Searching backwards from position 0 can match only at the very start, so further text
        // may follow the usage line.
        EXPECT_EQ(run.err.rfind("usage: skarvel-tool lookup FILE SECTION KEY CAPACITY", 0), 0u) << run.err;
    }
}

}  // namespace
}  // namespace skarvel
