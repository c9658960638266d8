// The real opener, run against stub openers on PATH: what gets started, with
// which arguments, and that nothing a collection names is ever interpreted.
#include "toolkit/desktop_open.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/error.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace skarvel {
namespace {

// One start of a stub opener, as it wrote itself down.
struct Call {
    std::string program;
    // The stub's own `$$`, kept so that a test can later ask whether that very process was reaped.
    pid_t pid = 0;
    std::vector<std::string> args;
};

// A file that does not exist yet reads as an empty string. The polling helpers depend on this,
// since they start reading before a child has written anything.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates missing parent folders, so tests can name nested paths directly. The temporary stream is
// closed at the end of its statement, which matters for scripts: Linux can refuse to execute a
// file that is still open for writing.
void write_file(const fs::path& path, const std::string& text, fs::perms perms = fs::perms(0644)) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

// Polls until `ready` holds, for at most five seconds.
bool eventually(const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!ready()) {
        // The deadline is looked at only after `ready` has failed, so the condition is tested at
        // least once and again after the last sleep.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Empty lines are kept, because an empty argument is logged as one: "a\n\n" gives "a" and "",
// while "a\nb" gives only "a".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;  // an unfinished last line is left out
}

// Turns the outcome of open() into text, so a test compares success and failure in the same way.
// An exception of another type passes through and fails the test.
std::string error_of(DesktopOpener& opener, const std::string& target) {
    try {
        opener.open(target);
    } catch (const ToolkitError& e) {
        return e.what();
    }
    return "(no error)";
}

// Asked without reaping, so that only the opener can have done it.
bool reaped(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves a finished child in place, and WNOHANG returns at once for a running one.
    // Both cases return 0 and so count as not reaped; only ECHILD, meaning the process is no
    // longer a child of ours to wait for, gives true.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

// Gives each test its own folder tree, a PATH of stub openers and a fresh opener. The stubs append
// to one log, which calls() parses back, so a test acts through `opener_` and then polls the log.
// PATH and the current directory belong to the whole process, so TearDown must put both back.
class DesktopOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "skarvel-open-XXXXXX").string();
        // mkdtemp replaces the X's in place, which is why the template is a writable string.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        // Symbolic links are resolved here so that later comparisons with absolute paths and with
        // the output of pwd match exactly.
        root_ = fs::canonical(tmpl);
        // Two levels below the root, so that "..\..\etc\passwd" ends at root_/etc/passwd, inside
        // the test's own tree.
        cwd_ = root_ / "disc" / "collection";
        fs::create_directories(cwd_);
        fs::create_directories(root_ / "empty");
        log_ = root_ / "calls.log";
        // Each start appends: its name, its pid, its argument count, then one argument a line.
        const std::string record = "printf '%s\\n' \"${0##*/}\" \"$$\" \"$#\" \"$@\" >> '" + log_.string() + "'\n";
        write_file(root_ / "bin" / "xdg-open", "#!/bin/sh\n" + record, fs::perms(0755));
        // Logs its start like the good stub and then fails with status 3, for the test of failures
        // that arrive later.
        write_file(root_ / "failbin" / "xdg-open", "#!/bin/sh\n" + record + "exit 3\n", fs::perms(0755));
        write_file(root_ / "winebin" / "wine", "#!/bin/sh\n" + record, fs::perms(0755));
        // The file exists and is executable, but its interpreter does not exist, so exec itself
        // fails with "No such file or directory".
        write_file(root_ / "badbin" / "xdg-open", "#!/nonexistent/sh\n", fs::perms(0755));

        old_cwd_ = fs::current_path();
        if (const char* path = std::getenv("PATH")) old_path_ = path;
        // Tests call use_path again after the opener is made and expect the next open() to follow
        // the new PATH.
        use_path({"bin"});
        fs::current_path(cwd_);
        opener_ = make_desktop_opener();
    }

    void TearDown() override {
        opener_.reset();
        // The test's folder must stop being the current directory before it is removed.
        fs::current_path(old_cwd_);
        // An unset PATH is restored as unset, not as an empty string, which is why `old_path_` is
        // optional.
        if (old_path_) setenv("PATH", old_path_->c_str(), 1);
        else unsetenv("PATH");
        std::error_code ec;
        // The error_code form keeps a failed clean-up from throwing out of TearDown.
        fs::remove_all(root_, ec);
    }

    // PATH made of our stub folders only, so the machine's own programs do not count.
    void use_path(const std::vector<std::string>& dirs) {
        std::string path;
        for (std::size_t i = 0; i < dirs.size(); ++i) {
            const std::string& d = dirs[i];
            // Plain names become absolute folders under the root, while empty names and those
            // starting with a dot go in as they are. So {"empty", ".", ""} becomes
            // "<root>/empty:.:", whose last, empty entry also means the current directory.
            path += (i ? ":" : "") + (d.empty() || d.front() == '.' ? d : (root_ / d).string());
        }
        setenv("PATH", path.c_str(), 1);
    }

    std::vector<Call> calls() const {
        std::vector<Call> out;
        const auto lines = lines_of(read_text(log_));
        for (std::size_t i = 0; i + 3 <= lines.size();) {
            Call c{lines[i], std::stoi(lines[i + 1]), {}};
            const std::size_t argc = std::stoul(lines[i + 2]);
            // The rest of this record is not written yet, so it is left for the next poll instead
            // of being returned cut short.
            if (i + 3 + argc > lines.size()) break;
            c.args.assign(lines.begin() + i + 3, lines.begin() + i + 3 + argc);
            out.push_back(c);
            i += 3 + argc;
        }
        return out;
    }

    // A timeout is not reported here: the result may hold fewer than n calls, or more, so callers
    // check the size before using it.
    std::vector<Call> wait_for_calls(std::size_t n) const {
        eventually([&] { return calls().size() >= n; });
        return calls();
    }

    std::vector<std::string> wait_for_lines(const fs::path& file, std::size_t n) const {
        eventually([&] { return lines_of(read_text(file)).size() >= n; });
        return lines_of(read_text(file));
    }

    // What a shell would have made of "touch X".
    bool shell_ran() const { return fs::exists(cwd_ / "X") || fs::exists(root_ / "X"); }

    fs::path root_, cwd_, log_, old_cwd_;
    std::optional<std::string> old_path_;
    std::unique_ptr<DesktopOpener> opener_;
};

TEST_F(DesktopOpenTest, AddressesReachXdgOpenAsOneArgumentUnchanged) {
    const struct {
        std::string target, argument;
    } cases[] = {
        {"http://example.org/a?b=1&c=$(touch X)", "http://example.org/a?b=1&c=$(touch X)"},
        {"https://example.org/`touch X`;touch X|cat", "https://example.org/`touch X`;touch X|cat"},
        {"HTTP://Example.org/A", "http://Example.org/A"},  // handlers are registered by lower-case scheme
        {"Ftp://files.example.org/pub", "ftp://files.example.org/pub"},
        {"mailto:someone@example.org?subject=a b", "mailto:someone@example.org?subject=a b"},
        {"file:///tmp/a b", "file:///tmp/a b"},
        {"www.libsdl.org", "http://www.libsdl.org"},
        // Any scheme of two or more characters: the desktop knows its handler.
        {"steam://run/10", "steam://run/10"},
        {"Magnet:?xt=urn:btih:0123456789abcdef", "magnet:?xt=urn:btih:0123456789abcdef"},
        {"irc://irc.example.org/#skarvel", "irc://irc.example.org/#skarvel"},
        {"ms-settings:display", "ms-settings:display"},
        {"git+ssh://example.org/repo", "git+ssh://example.org/repo"},
        {"WWW.example.org/$(touch X)", "http://WWW.example.org/$(touch X)"},
    };
    // The log is never cleared between cases, so the expected count grows by one each time.
    // Waiting for each call before the next open keeps back() the newest one.
    std::size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        opener_->open(c.target);
        const auto got = wait_for_calls(++n);
        // Must stop the test on failure, since back() on an empty vector is undefined.
        ASSERT_EQ(got.size(), n);
        EXPECT_EQ(got.back().program, "xdg-open");
        EXPECT_EQ(got.back().args, std::vector<std::string>{c.argument});
    }
    EXPECT_FALSE(shell_ran());
}

TEST_F(DesktopOpenTest, MissingFilesAreReportedAndNothingStarts) {
    // Outside the collection /etc/passwd exists, but "..\..\etc\passwd" from here
    // names <root>/etc/passwd, which does not.
    // A single letter before a colon is a Windows drive, never a scheme, and
    // a colon after anything but a scheme leaves a file name.
    write_file(cwd_ / "D:" / "setup.exe", "a folder named like a drive is no drive");
    // "NONE" is here because only lower-case "none" means nothing to open. The last names fail as
    // schemes by their first character (a digit, a dash) or by an underscore or space before the
    // colon.
    const std::string names[] = {"; touch X", "$(touch X)", "`touch X`", "| touch X", "x && touch X",
                                 "-h",        "--help",     "a b.sh",    "NONE",      "..\\..\\etc\\passwd",
                                 "D:\\setup.exe", "c:setup.exe", "1x:y", "-x:y", "a_b:c", "x y:z"};
    for (const auto& name : names) EXPECT_EQ(error_of(*opener_, name), "Cannot open file " + name);
    // Neither call may throw or start anything; the count of calls below covers both.
    opener_->open("none");
    opener_->open("");

    // A valid address serves as a marker: if anything above had started an opener, the log would
    // hold more than this one call.
    opener_->open("http://after.example.org");
    // The sleep has to come before the wait, because the wait returns as soon as one record is
    // there.
    std::this_thread::sleep_for(200ms);  // time for any wrongly started opener to write too
    const auto got = wait_for_calls(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].args, std::vector<std::string>{"http://after.example.org"});
    EXPECT_FALSE(shell_ran());
}

// The targets use backslashes and the wrong letter case on purpose: "docs\README.TXT" must find
// Docs/ReadMe.txt on a case-sensitive file system, and the argument must carry the spelling on
// disk.
TEST_F(DesktopOpenTest, OtherFilesAndFoldersOpenByAbsolutePath) {
    write_file(cwd_ / "; touch X", "text");
    write_file(cwd_ / "$(touch X)", "text");
    write_file(cwd_ / "`touch X`", "text");
    write_file(cwd_ / "-h", "text");
    write_file(cwd_ / "--help", "text", fs::perms(0755));  // executable, but no "#!": not run
    write_file(cwd_ / "Docs" / "ReadMe.txt", "text");
    write_file(cwd_ / "notes.txt", "hello\n", fs::perms(0755));
    write_file(root_ / "etc" / "passwd", "not the real one");
    fs::create_directories(cwd_ / "Video");
    fs::create_directories(cwd_ / "Setup.exe");  // a folder, whatever its name
    const struct {
        std::string target;
        fs::path opened;
    } cases[] = {
        {"; touch X", cwd_ / "; touch X"},
        {"$(touch X)", cwd_ / "$(touch X)"},
        {"`touch X`", cwd_ / "`touch X`"},
        {"-h", cwd_ / "-h"},
        {"--help", cwd_ / "--help"},
        {"docs\\README.TXT", cwd_ / "Docs" / "ReadMe.txt"},
        {"notes.txt", cwd_ / "notes.txt"},
        {"VIDEO", cwd_ / "Video"},
        {"setup.EXE", cwd_ / "Setup.exe"},
        // A name with ".." means what it says, relative to the current directory.
        {"..\\..\\etc\\passwd", root_ / "etc" / "passwd"},
    };
    std::size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        opener_->open(c.target);
        const auto got = wait_for_calls(++n);
        ASSERT_EQ(got.size(), n);
        EXPECT_EQ(got.back().program, "xdg-open");
        // An absolute path begins with a slash, so a file called "-h" or "--help" cannot be taken
        // for an option by the program that receives it.
        EXPECT_EQ(got.back().args, std::vector<std::string>{c.opened.string()});
    }
    EXPECT_FALSE(shell_ran());
}

TEST_F(DesktopOpenTest, LinuxProgramsRunThemselvesInTheCurrentDirectory) {
    // The script reports how it was started and where.
    const std::string report = "#!/bin/sh\n{ printf '%s\\n' \"$0\" \"$#\"; pwd; } > \"${0%/*}/ran\"\n";
    // The script writes its `$0`, its argument count and its working directory into a file "ran"
    // beside itself, hence the three lines expected below.
    write_file(cwd_ / "a b.sh", report, fs::perms(0755));
    write_file(cwd_ / "Setup" / "run.sh", report, fs::perms(0700));

    opener_->open("a b.sh");
    EXPECT_EQ(wait_for_lines(cwd_ / "ran", 3), (std::vector<std::string>{(cwd_ / "a b.sh").string(), "0", cwd_.string()}));

    opener_->open("setup\\Run.SH");
    // The working directory is still the collection, not the Setup folder that holds the script.
    EXPECT_EQ(wait_for_lines(cwd_ / "Setup" / "ran", 3),
              (std::vector<std::string>{(cwd_ / "Setup" / "run.sh").string(), "0", cwd_.string()}));

    // An ELF program: a copy of pwd, whose output goes where ours goes.
    const fs::path pwd = fs::exists("/usr/bin/pwd") ? "/usr/bin/pwd" : "/bin/pwd";
    fs::create_directories(cwd_ / "Tools");
    fs::copy_file(pwd, cwd_ / "Tools" / "where");
    const fs::path out = root_ / "stdout";
    // Text still buffered for the real stdout would otherwise be written into the capture file
    // once descriptor 1 points there.
    std::fflush(stdout);
    const int saved = dup(1);
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    // The copy made by dup2 does not carry O_CLOEXEC, so the child gets the file as its stdout but
    // not `fd` itself.
    dup2(fd, 1);
    // The result is only stored here and checked after stdout is restored, so that a failure
    // message does not land in the capture file.
    std::string error = error_of(*opener_, "tools\\WHERE");
    dup2(saved, 1);
    close(saved);
    close(fd);
    EXPECT_EQ(error, "(no error)");
    EXPECT_EQ(wait_for_lines(out, 1), std::vector<std::string>{cwd_.string()});

    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(calls().empty()) << "xdg-open was started for a program";
}

TEST_F(DesktopOpenTest, WindowsProgramsNeedWine) {
    write_file(cwd_ / "Setup" / "INSTALL.EXE", "MZ...");
    write_file(cwd_ / "Setup" / "Drivers.Msi", "\xd0\xcf\x11\xe0");
    write_file(cwd_ / "go.bat", "@echo off\r\n", fs::perms(0755));
    write_file(cwd_ / "tool.com", "\xb4\x09");
    // PATH holds only xdg-open at this point, and the error shows that a Windows program is not
    // handed to it instead. The message repeats the target as it was given, not the path found on
    // disk.
    EXPECT_EQ(error_of(*opener_, "setup\\install.exe"), "Windows programs need Wine to run: setup\\install.exe");
    EXPECT_EQ(error_of(*opener_, "setup\\drivers.msi"), "Windows programs need Wine to run: setup\\drivers.msi");

    // The xdg-open stub stays on PATH, so choosing it wrongly would show up in the log as a
    // program other than wine.
    use_path({"bin", "winebin"});
    opener_->open("setup\\install.exe");
    opener_->open("setup\\drivers.msi");
    opener_->open("GO.BAT");
    opener_->open("tool.com");
    auto got = wait_for_calls(4);
    ASSERT_EQ(got.size(), 4u);
    std::vector<std::vector<std::string>> args;
    for (const auto& c : got) {
        EXPECT_EQ(c.program, "wine");
        args.push_back(c.args);
    }
    std::sort(args.begin(), args.end());  // the four ran side by side
    std::vector<std::vector<std::string>> expected = {
        {"msiexec", "/i", (cwd_ / "Setup" / "Drivers.Msi").string()},
        {(cwd_ / "Setup" / "INSTALL.EXE").string()},
        {(cwd_ / "go.bat").string()},
        {(cwd_ / "tool.com").string()},
    };
    // The order written above is not the sorted one: the msiexec entry comes last, because "m"
    // sorts after the "/" that begins the other three.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(args, expected);
}

TEST_F(DesktopOpenTest, OpenersAreFoundOnlyInAbsolutePathFolders) {
    // A collection's own "xdg-open" in the current directory is never what runs.
    write_file(cwd_ / "xdg-open", "#!/bin/sh\ntouch X\n", fs::perms(0755));
    // The current directory is named twice, once as "." and once as an empty entry, and it holds
    // an executable xdg-open. Both entries must be passed over.
    use_path({"empty", ".", ""});
    EXPECT_EQ(error_of(*opener_, "http://example.org"), "No program to open http://example.org: xdg-open is not installed");
    write_file(cwd_ / "readme.txt", "text");
    EXPECT_EQ(error_of(*opener_, "readme.txt"), "No program to open readme.txt: xdg-open is not installed");
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(shell_ran());
}

TEST_F(DesktopOpenTest, ProgramsThatCannotStartAreReportedAtOnce) {
    write_file(cwd_ / "broken.sh", "#!/nonexistent/sh\n", fs::perms(0755));
    // The script itself is found; the missing file is its interpreter. open() throws this
    // directly, so the result of exec is known before it returns.
    EXPECT_EQ(error_of(*opener_, "BROKEN.sh"), "Cannot start BROKEN.sh: No such file or directory");
    use_path({"badbin"});
    EXPECT_EQ(error_of(*opener_, "www.example.org"),
              "Cannot start xdg-open for www.example.org: No such file or directory");
    // A failure already thrown by open() must not be reported a second time here.
    EXPECT_TRUE(opener_->collect_failures().empty());
}

TEST_F(DesktopOpenTest, OpenerFailuresArriveLaterAndLeaveNoZombie) {
    write_file(cwd_ / "Video" / "intro.avi", "RIFF");
    // The relative name quits.pid lands in the collection folder, because programs start in the
    // current directory.
    write_file(cwd_ / "quits.sh", "#!/bin/sh\necho $$ > quits.pid\nexit 7\n", fs::perms(0755));
    use_path({"failbin"});
    opener_->open("http://example.org/x");
    opener_->open("video\\INTRO.AVI");
    opener_->open("quits.sh");  // a program's own exit status is not ours to report
    // Two calls, not three: quits.sh is run directly and writes no record to the log.
    const auto got = wait_for_calls(2);
    ASSERT_EQ(got.size(), 2u);
    // at(0) throws if the pid never arrived, which fails the test instead of reading past the end.
    const pid_t program = std::stoi(wait_for_lines(cwd_ / "quits.pid", 1).at(0));

    std::vector<std::string> failures;
    // Messages are gathered over several polls, since the processes may end at different moments.
    // The loop also waits for the program, whose end brings no message to wait for.
    eventually([&] {
        for (auto& f : opener_->collect_failures()) failures.push_back(f.message);
        return failures.size() >= 2 && reaped(program);
    });
    std::sort(failures.begin(), failures.end());
    const std::string why = " (xdg-open exit status 3: a program it needs is not installed)";
    EXPECT_EQ(failures, (std::vector<std::string>{"Could not open http://example.org/x" + why,
                                                   "Could not open video\\INTRO.AVI" + why}));
    for (const auto& c : got) EXPECT_TRUE(reaped(c.pid)) << c.pid;
    EXPECT_TRUE(reaped(program));
    // Each failure is handed over once, so nothing is left after the loop above.
    EXPECT_TRUE(opener_->collect_failures().empty());
}

// Reads one hexadecimal signal mask from the process's status file. "SigIgn: 0000000000004000"
// gives 0x4000, which is bit 14 and so signal 15, SIGTERM.
std::uint64_t status_mask(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    // All bits set if the process or the field is missing, so that a check for a clear bit fails
    // instead of passing by accident.
    return ~0ull;
}

TEST_F(DesktopOpenTest, StartedProgramIsDetachedAndStartsClean) {
    // exec keeps the pid that was written to hang.pid, so the process examined is sleep itself.
    // Its path is absolute because PATH holds only the stub folders.
    write_file(cwd_ / "hang.sh", "#!/bin/sh\necho $$ > hang.pid\nexec /bin/sleep 30\n", fs::perms(0755));
    // What the browser may have set up for itself must not reach the program:
    // its input, an inheritable descriptor, an ignored and a blocked signal.
    // A high number, which the program's own start-up never opens.
    const int opened = ::open(log_.c_str(), O_WRONLY | O_CREAT, 0644);
    // F_DUPFD returns the lowest free descriptor from 200 up, without the close-on-exec flag, so a
    // plain fork and exec would pass it on.
    const int leak = fcntl(opened, F_DUPFD, 200);
    close(opened);
    ASSERT_GE(leak, 200);
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const int saved_stdin = dup(0);
    // With a pipe as our stdin, a child that simply inherited it would not show /dev/null as its
    // descriptor 0.
    dup2(input[0], 0);
    struct sigaction ignore {}, old_term {};
    // Unlike a handler, an ignored signal stays ignored across exec, and so does the blocked mask.
    // The opener therefore has to reset both for the child.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTERM, &ignore, &old_term);
    sigset_t block, old_mask;
    sigemptyset(&block);
    sigaddset(&block, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &block, &old_mask);

    const auto start = std::chrono::steady_clock::now();
    const std::string error = error_of(*opener_, "hang.sh");
    const auto took = std::chrono::steady_clock::now() - start;
    // Everything changed for the whole process is put back before the first ASSERT, which would
    // leave the test early.
    sigaction(SIGTERM, &old_term, nullptr);
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    dup2(saved_stdin, 0);
    close(saved_stdin);
    close(input[0]);
    close(input[1]);
    close(leak);
    ASSERT_EQ(error, "(no error)");
    // The program sleeps for 30 seconds, so a quick return shows that open() does not wait for it
    // to end.
    EXPECT_LT(took, 1s);

    const pid_t pid = std::stoi(wait_for_lines(cwd_ / "hang.pid", 1).at(0));
    const std::string proc = "/proc/" + std::to_string(pid);
    // The pid is written before the exec, so for a moment the process is still the shell. The
    // checks below are meant for the program that replaced it.
    ASSERT_TRUE(eventually([&] {
        std::error_code ec;
        return fs::read_symlink(proc + "/exe", ec).filename() == "sleep";
    }));
    // The program leads a session of its own, apart from the session of the process that started
    // it.
    EXPECT_EQ(getsid(pid), pid);
    EXPECT_EQ(fs::read_symlink(proc + "/fd/0"), "/dev/null");
    EXPECT_FALSE(fs::exists(proc + "/fd/" + std::to_string(leak)));
    // Signal n is bit n - 1 of the mask: SIGTERM, 15, is bit 14, and SIGHUP, 1, is bit 0.
    EXPECT_EQ(status_mask(pid, "SigIgn") & (1ull << (SIGTERM - 1)), 0u);
    EXPECT_EQ(status_mask(pid, "SigBlk") & (1ull << (SIGHUP - 1)), 0u);
    EXPECT_TRUE(opener_->collect_failures().empty());  // still running: nothing to say, no wait

    kill(pid, SIGKILL);
    std::vector<std::string> failures;
    // Death by a signal is the program's own affair, like its exit status: it must be reaped but
    // bring no message.
    EXPECT_TRUE(eventually([&] {
        for (auto& f : opener_->collect_failures()) failures.push_back(f.message);
        return reaped(pid);
    }));
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace skarvel
