// One start per press: the action button and the links, pressed by the
// mouse and the keyboard on the headless windows, with a stub opener that
// counts what it was asked to start and a clock the test moves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/startup.h"
#include "browser/form1.h"
#include "catalogue/paths.h"
#include "toolkit/application.h"
#include "toolkit/error.h"
#include "toolkit/headless/headless_backend.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace skarvel {
namespace {

// Starts nothing; counts each request. A target in `fails_at_once` throws as
// a missing file does; one in `fails_later` is reported failing by the next
// collect_failures(), as xdg-open's exit status is.
class CountingOpener : public DesktopOpener {
public:
    void open(const std::string& target) override {
        starts.push_back(target);
        if (fails_at_once.count(target)) throw ToolkitError("Cannot open file " + target);
        if (fails_later.count(target)) pending.push_back({target, "Could not open " + target});
    }
    std::vector<OpenFailure> collect_failures() override { return std::exchange(pending, {}); }

    std::vector<std::string> starts;
    std::set<std::string> fails_at_once, fails_later;
    std::vector<OpenFailure> pending;
};

class OneStartPerPress : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("skarvel-one-start-" + std::to_string(::getpid()));
        fs::create_directories(root / "data");
        std::ofstream(root / "data" / "zaidimai.ini") << "[file1]\npavadinimas=Pirmas\ninstall=setup\\one.sh\n"
                                                         "kurejas=Kurejas\nkurejo_linkas=http://dev.example.org/\n";
        set_catalogue_home(root);
        app.error_reporter = [this](const std::string& text) {
            errors.push_back(text);
            if (while_box_is_up) while_box_is_up();
        };
        app.start_guard().set_clock([this] { return now; });
        auto owned = std::make_unique<CountingOpener>();
        opener = owned.get();
        app.set_opener(std::move(owned));
        create_program_windows(app);
        Form1->show();
        click("game1");
    }
    void TearDown() override {
        set_catalogue_home({});
        fs::remove_all(root);
    }

    void click(const std::string& name) {
        const Rect b = Form1->find(name)->bounds();
        const int x = b.x + b.width / 2, y = b.y + b.height / 2;
        app.dispatch({EventType::button_down, Form1->window(), x, y, {}});
        app.dispatch({EventType::button_up, Form1->window(), x, y, {}});
    }
    void key(const std::string& name) {
        app.dispatch({EventType::key_down, Form1->window(), 0, 0, name});
        app.dispatch({EventType::key_up, Form1->window(), 0, 0, name});
    }
    // What the event loop does between two events.
    void loop_turn() { app.report_open_failures(); }

    fs::path root;
    HeadlessBackend backend;
    Application app{backend};
    CountingOpener* opener = nullptr;
    StartGuard::Clock::time_point now = StartGuard::Clock::now();
    std::vector<std::string> errors;
    std::function<void()> while_box_is_up;
};

TEST_F(OneStartPerPress, RepeatedPressesOfOneTargetStartItOnce) {
    const std::string install = "setup\\one.sh", link = "http://dev.example.org/";
    struct Step {
        std::chrono::milliseconds after;  // since the step before
        const char* press;                // a control clicked, or a key typed on the focused button
    };
    const struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> started;
    } cases[] = {
        {"double click", {{0ms, "Button1"}, {150ms, "Button1"}}, {install}},
        {"key repeat (a press every 30 ms for 2 s)", {}, {install}},
        {"a second apart", {{0ms, "Button1"}, {1000ms, "Button1"}}, {install, install}},
        {"clicks 0.6 s apart keep counting as one burst", {{0ms, "Button1"}, {600ms, "Button1"}, {600ms, "Button1"}},
         {install}},
        {"a different target", {{0ms, "Button1"}, {100ms, "kurejas"}, {100ms, "Return"}}, {install, link}},
        {"Return, then a click", {{0ms, "Return"}, {300ms, "Button1"}}, {install}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now += 10s;  // the cases do not meet
        opener->starts.clear();
        std::vector<Step> steps = c.steps;
        if (steps.empty())
            for (int i = 0; i < 67; ++i) steps.push_back({30ms, "Return"});
        for (const Step& step : steps) {
            now += step.after;
            if (std::string(step.press) == "Return")
                key("Return");
            else
                click(step.press);
            loop_turn();
        }
        EXPECT_EQ(opener->starts, c.started);
    }
    EXPECT_EQ(errors, std::vector<std::string>{});
}

TEST_F(OneStartPerPress, AFailedStartMayBeRetriedOnceItsBoxIsClosed) {
    const std::string install = "setup\\one.sh";
    // Reported at once: the box comes up from the press itself.
    opener->fails_at_once = {install};
    click("Button1");
    now += 200ms;
    click("Button1");
    EXPECT_EQ(opener->starts, (std::vector<std::string>{install, install}));
    EXPECT_EQ(errors.size(), 2u);

    // Reported later by the opener: while its box is up the target does not
    // start again; once the box is closed it does, within the second.
    now += 10s;
    opener->starts.clear();
    errors.clear();
    opener->fails_at_once.clear();
    opener->fails_later = {install};
    click("Button1");
    int pressed_while_up = 0;
    while_box_is_up = [&] {
        ++pressed_while_up;
        now += 2s;  // however long the box is up
        click("Button1");
        key("Return");
    };
    now += 1500ms;
    loop_turn();
    while_box_is_up = nullptr;
    EXPECT_EQ(pressed_while_up, 1);
    EXPECT_EQ(errors, std::vector<std::string>{"Could not open setup\\one.sh."});
    EXPECT_EQ(opener->starts, std::vector<std::string>{install});
    now += 100ms;
    click("Button1");
    EXPECT_EQ(opener->starts, (std::vector<std::string>{install, install}));
}

}  // namespace
}  // namespace skarvel
