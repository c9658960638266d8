// Opening a target from the catalogue through the Linux desktop.
//
// A target comes from a collection anybody may have written, so it is only
// ever one argument in an argument vector: no shell sees it, and what we pass
// can never start with "-" (files go as absolute paths, addresses start with
// their scheme), so it cannot become an option of the program that opens it.
//
// The first four rows are classify_target()'s (toolkit/open_target.h),
// which skarvel-tool check reports by:
//   "" or "none"               nothing is started
//   SCHEME:…                   xdg-open ADDRESS (scheme lower-cased): a scheme of two
//                              or more characters, http: https: mailto: steam: magnet: …
//   www.…                      xdg-open http://www.…
//   C:…                        "Cannot open file C:…" (a Windows drive)
//   anything else              a file name written for Windows, resolved from the
//                              current directory:
//       missing                "Cannot open file NAME"
//       Linux program          started itself (executable, and ELF or "#!")
//       .exe .com .bat         wine PATH        (when wine is on PATH)
//       .msi                   wine msiexec /i PATH
//       any other file/folder  xdg-open PATH
//
// Every child gets its own session, default signal handling, an empty signal
// mask, /dev/null as input and none of our other descriptors. Nothing waits
// for it: collect_failures() reaps finished children without blocking.

#include "toolkit/desktop_open.h"
#include "toolkit/open_target.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "catalogue/resolve.h"
#include "toolkit/error.h"

extern char** environ;

// Old C libraries cannot give a spawned child its own session; there we fork.
// Defining SKARVEL_OPEN_WITH_FORK forces that path so it can be tested here.
#if !defined(POSIX_SPAWN_SETSID) || defined(SKARVEL_OPEN_WITH_FORK)
#define SKARVEL_SPAWN_BY_FORK 1
#endif

namespace skarvel {
namespace {

namespace fs = std::filesystem;

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_lower(c);
    return out;
}


// The program `name` from PATH, read now so that a changed PATH counts. Only
// absolute entries are searched: the current directory is the collection,
// and a file on it named like an opener must never be what we start.
std::optional<std::string> find_on_path(std::string_view name) {
    std::string search;
    if (const char* env = std::getenv("PATH")) {
        search = env;
    } else {
        search.resize(confstr(_CS_PATH, nullptr, 0));
        if (!search.empty()) {
            confstr(_CS_PATH, search.data(), search.size());
            search.pop_back();  // the terminating zero
        }
    }
    std::string_view rest = search;
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty() && dir.front() == '/') {
            std::string candidate(dir);
            candidate += '/';
            candidate += name;
            struct stat st {};
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

// A file Linux itself can run: marked executable for us and an ELF program or
// a script naming its interpreter. An executable bit alone is common on files
// copied from Windows media and means nothing there; such files are opened.
bool runs_on_linux(const fs::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0111) == 0) return false;
    // Also false on a medium mounted noexec, where starting it would fail.
    if (access(path.c_str(), X_OK) != 0) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    char head[4] = {};
    std::size_t got = 0;
    while (got < sizeof head) {
        const ssize_t n = read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    if (got == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) return true;
    return got >= 2 && head[0] == '#' && head[1] == '!';
}

bool names_regular_file(const fs::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string describe_xdg_open_status(int status) {
    if (WIFSIGNALED(status)) return "xdg-open ended by signal " + std::to_string(WTERMSIG(status));
    const int code = WEXITSTATUS(status);
    std::string text = "xdg-open exit status " + std::to_string(code);
    switch (code) {  // the meanings xdg-open documents
        case 1: return text + ": it was called wrongly";
        case 2: return text + ": the file does not exist";
        case 3: return text + ": a program it needs is not installed";
        case 4: return text + ": the program for it failed";
        default: return text;
    }
}

#ifdef SKARVEL_SPAWN_BY_FORK
// Between fork and exec only async-signal-safe calls: the browser has threads.
[[noreturn]] void become_detached_child(const char* program, char* const* argv, int report_fd) {
    setsid();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd > 0) {
        dup2(null_fd, 0);
        close(null_fd);
    }
    const long max_fd = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (max_fd > 0 ? max_fd : 1024); ++fd)
        if (fd != report_fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    execve(program, argv, environ);
    const int err = errno;
    (void)!write(report_fd, &err, sizeof err);
    _exit(127);
}

// Returns 0 and the child's id, or the error that kept the program from starting.
int spawn_detached(pid_t& pid, const char* program, char* const* argv) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    pid = fork();
    if (pid < 0) {
        const int err = errno;
        close(report[0]);
        close(report[1]);
        return err;
    }
    if (pid == 0) become_detached_child(program, argv, report[1]);
    close(report[1]);
    int err = 0;
    ssize_t n;
    do n = read(report[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof err)) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return err;
    }
    return 0;
}
#else
int spawn_detached(pid_t& pid, const char* program, char* const* argv) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (int err = posix_spawn_file_actions_init(&actions)) return err;
    if (int err = posix_spawnattr_init(&attr)) {
        posix_spawn_file_actions_destroy(&actions);
        return err;
    }
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    int err = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Libraries we do not control may have left descriptors inheritable.
    if (!err) err = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    if (!err) err = posix_spawnattr_setsigdefault(&attr, &all);
    if (!err) err = posix_spawnattr_setsigmask(&attr, &none);
    if (!err) err = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    if (!err) err = posix_spawn(&pid, program, &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return err;
}
#endif

class SystemDesktopOpener final : public DesktopOpener {
public:
    ~SystemDesktopOpener() override {
        // Whatever still runs is the desktop's now; it is re-parented when we exit.
        for (const Child& child : children_) waitpid(child.pid, nullptr, WNOHANG);
    }

    void open(const std::string& target) override {
        const OpenTarget what = classify_target(target);
        if (what.kind == TargetKind::nothing) return;
        // A zero byte would cut the argument short; no real name has one.
        if (target.find('\0') != std::string::npos) throw ToolkitError("Cannot open file " + target);

        if (what.kind == TargetKind::address) {
            start_with_xdg_open(target, what.text);
            return;
        }
        if (what.kind == TargetKind::windows_drive) throw ToolkitError("Cannot open file " + target);

        const auto found = resolve_path(target);
        std::error_code ec;
        const fs::path path = found ? fs::canonical(*found, ec) : fs::path();
        if (!found || ec) throw ToolkitError("Cannot open file " + target);

        if (runs_on_linux(path)) {
            start(target, "", {path.string()}, false);
            return;
        }
        const std::string ext = ascii_lower(path.extension().string());
        if (names_regular_file(path) && (ext == ".exe" || ext == ".com" || ext == ".bat" || ext == ".msi")) {
            const auto wine = find_on_path("wine");
            if (!wine) throw ToolkitError("Windows programs need Wine to run: " + target);
            if (ext == ".msi")
                start(target, "wine", {*wine, "msiexec", "/i", path.string()}, false);
            else
                start(target, "wine", {*wine, path.string()}, false);
            return;
        }
        start_with_xdg_open(target, path.string());
    }

    std::vector<OpenFailure> collect_failures() override {
        std::vector<OpenFailure> failures;
        for (auto it = children_.begin(); it != children_.end();) {
            int status = 0;
            const pid_t r = waitpid(it->pid, &status, WNOHANG);
            if (r == 0) {
                ++it;
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            // r < 0 otherwise: somebody else reaped it (SIGCHLD ignored); nothing to report.
            if (r == it->pid && it->reports_failure &&
                (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)))
                failures.push_back(
                    {it->target, "Could not open " + it->target + " (" + describe_xdg_open_status(status) + ")"});
            it = children_.erase(it);
        }
        return failures;
    }

private:
    struct Child {
        pid_t pid;
        std::string target;
        // xdg-open's status says whether the target opened; a program's own
        // exit status is its business.
        bool reports_failure;
    };

    void start_with_xdg_open(const std::string& target, const std::string& argument) {
        const auto xdg_open = find_on_path("xdg-open");
        if (!xdg_open) throw ToolkitError("No program to open " + target + ": xdg-open is not installed");
        start(target, "xdg-open", {*xdg_open, argument}, true);
    }

    // `opener` names the program that opens the target, empty when the target
    // is the program itself.
    void start(const std::string& target, const std::string& opener, const std::vector<std::string>& args,
               bool reports_failure) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (const int err = spawn_detached(pid, args.front().c_str(), argv.data())) {
            const std::string what = opener.empty() ? target : opener + " for " + target;
            throw ToolkitError("Cannot start " + what + ": " + std::strerror(err));
        }
        children_.push_back({pid, target, reports_failure});
    }

    std::vector<Child> children_;
};

}  // namespace

std::unique_ptr<DesktopOpener> make_desktop_opener() { return std::make_unique<SystemDesktopOpener>(); }

}  // namespace skarvel
