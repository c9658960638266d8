// What the browser starts must never hold it up. The program's own event
// loop runs (headless) with the real opener while the action button starts
// programs that exit at once, fail, crash, hang or cannot start, and an
// opener that fails a moment later: every click is handled at once, the
// failures the user must hear of reach the error box from the loop, and
// nothing that ended is left a zombie.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "browser/form1.h"
#include "catalogue/paths.h"
#include "toolkit/application.h"
#include "toolkit/headless/headless_backend.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace skarvel {
namespace {

void write_file(const fs::path& path, const std::string& text, fs::perms perms = fs::perms(0644)) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Children of this process that have ended and were not reaped.
std::vector<pid_t> zombie_children() {
    std::vector<pid_t> zombies;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // "pid (comm) state ppid ...": the command may hold spaces and parentheses.
        const std::string stat = read_text(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && state == 'Z') zombies.push_back(std::stoi(name));
    }
    return zombies;
}

// The headless windows with a clock: each event is handed out at its time,
// and waiting for one sleeps as a real backend would. Records how long the
// application took over each event it was handed.
class TimedBackend : public HeadlessBackend {
public:
    struct Timed {
        Clock::duration at;
        Event event;
    };

    void start(std::vector<Timed> events) {
        start_ = Clock::now();
        events_.assign(events.begin(), events.end());
    }

    bool wait_event(Event& event, int timeout_ms) override {
        const auto now = Clock::now();
        if (handed_out_) longest_ = std::max(longest_, now - *handed_out_);
        handed_out_.reset();
        if (!events_.empty() && now - start_ >= events_.front().at) {
            event = events_.front().event;
            events_.pop_front();
            handed_out_ = now;
            return true;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(10ms, std::chrono::milliseconds(timeout_ms)));
        return false;
    }

    Clock::duration longest() const { return longest_; }

private:
    Clock::time_point start_;
    std::deque<Timed> events_;
    std::optional<Clock::time_point> handed_out_;
    Clock::duration longest_{};
};

class OpenInLoop : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "skarvel-loop-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = fs::canonical(tmpl);
        collection_ = root_ / "collection";
        old_cwd_ = fs::current_path();
        if (const char* path = std::getenv("PATH")) old_path_ = path;
    }

    void TearDown() override {
        for (pid_t pid : to_kill_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fs::current_path(old_cwd_);
        if (old_path_) setenv("PATH", old_path_->c_str(), 1);
        set_catalogue_home({});
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path root_, collection_, old_cwd_;
    std::optional<std::string> old_path_;
    std::vector<pid_t> to_kill_;
};

TEST_F(OpenInLoop, ProgramsThatExitFailCrashOrHangNeverHoldTheBrowser) {
    const fs::path setup = collection_ / "setup";
    const std::string record = "echo $$ > \"${0%.sh}.pid\"\n";
    write_file(setup / "quits.sh", "#!/bin/sh\n" + record + "exit 0\n", fs::perms(0755));
    write_file(setup / "fails.sh", "#!/bin/sh\n" + record + "exit 7\n", fs::perms(0755));
    write_file(setup / "crashes.sh", "#!/bin/sh\n" + record + "kill -SEGV $$\n", fs::perms(0755));
    write_file(setup / "hangs.sh", "#!/bin/sh\n" + record + "exec sleep 60\n", fs::perms(0755));
    write_file(setup / "broken.sh", "#!/nonexistent/sh\n", fs::perms(0755));
    write_file(collection_ / "video" / "intro.avi", "RIFF");
    // The desktop's opener answers a moment later that nothing could show the video.
    write_file(root_ / "bin" / "xdg-open", "#!/bin/sh\nsleep 0.3\nexit 3\n", fs::perms(0755));
    setenv("PATH", (root_ / "bin").string().append(":/usr/bin:/bin").c_str(), 1);

    const char* installs[] = {"setup\\quits.sh", "setup\\fails.sh", "setup\\crashes.sh",
                              "setup\\hangs.sh", "setup\\broken.sh", "video\\intro.avi"};
    std::string catalogue;
    for (int i = 0; i < 6; ++i)
        catalogue += "[file" + std::to_string(i + 1) + "]\npavadinimas=Programa " + std::to_string(i + 1) +
                     "\ninstall=" + installs[i] + "\n";
    write_file(collection_ / "data" / "zaidimai.ini", catalogue);
    set_catalogue_home(collection_);
    fs::current_path(collection_);

    TimedBackend backend;
    Application app(backend);
    std::vector<std::string> errors;
    app.error_reporter = [&](const std::string& text) { errors.push_back(text); };
    create_program_windows(app);

    auto click = [&](const char* name) {
        const Rect b = Form1->find(name)->bounds();
        const int x = b.x + b.width / 2, y = b.y + b.height / 2;
        return std::vector<Event>{{EventType::button_down, Form1->window(), x, y, {}},
                                  {EventType::button_up, Form1->window(), x, y, {}}};
    };
    std::vector<TimedBackend::Timed> script;
    auto at = [&](Clock::duration when, const std::vector<Event>& events) {
        for (const Event& e : events) script.push_back({when, e});
    };
    // The hanging program is started first, so that everything after it
    // shows it holds nothing up.
    const char* order[] = {"game4", "game1", "game2", "game3", "game5", "game6"};
    auto when = 100ms;
    for (const char* slot : order) {
        at(when, click(slot));
        at(when + 50ms, click("Button1"));
        when += 200ms;
    }
    // Time for the programs to end and the opener to answer, then the main window closes.
    at(when + 2500ms, {{EventType::close_request, Form1->window(), 0, 0, {}}});
    backend.start(script);

    const auto started = Clock::now();
    app.run();
    const auto took = Clock::now() - started;

    const fs::path hanging = setup / "hangs.pid";
    ASSERT_TRUE(fs::exists(hanging)) << "the hanging program did not start";
    const pid_t hangs = std::stoi(read_text(hanging));
    to_kill_.push_back(hangs);
    for (const char* name : {"quits", "fails", "crashes"})
        EXPECT_TRUE(fs::exists(setup / (std::string(name) + ".pid"))) << name << " did not start";

    EXPECT_LT(backend.longest(), 1s) << "an event took that long";
    EXPECT_LT(took, when + 4s);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Cannot start setup\\broken.sh: No such file or directory.",
                          "Could not open video\\intro.avi (xdg-open exit status 3: a program it needs is not installed)"}));
    EXPECT_EQ(zombie_children(), std::vector<pid_t>{});
    // Still running, in a session of its own: closing the browser does not take it along.
    EXPECT_EQ(kill(hangs, 0), 0);
    EXPECT_EQ(getsid(hangs), hangs);
}

}  // namespace
}  // namespace skarvel
