// The Debian xdg-open itself, with a stub web browser as its handler: a
// link from a catalogue reaches the browser as one untouched argument.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "toolkit/desktop_open.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace skarvel {
namespace {

// Sets or, given a null value, removes one environment variable, and puts the earlier state back
// at the end of the scope. An unset variable is kept apart from an empty one.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(RealXdgOpen, HandsTheLinkToTheBrowserUntouched) {
    // The test needs the installed script, so a machine without it skips instead of failing.
    if (access("/usr/bin/xdg-open", X_OK) != 0) GTEST_SKIP() << "xdg-utils is not installed";
    fs::path dir = fs::temp_directory_path() / ("skarvel-xdg-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path log = dir / "browser.log";
    fs::path browser = dir / "browser";
    // Writes the argument count first, so a link split into several arguments would show as a
    // number other than 1.
    std::ofstream(browser) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << log.string() << "'\n";
    fs::permissions(browser, fs::perms(0755));

    // No desktop environment: xdg-open takes its generic path and asks $BROWSER.
    ScopedEnv path("PATH", "/usr/bin:/bin");
    ScopedEnv b("BROWSER", browser.c_str());
    ScopedEnv de("XDG_CURRENT_DESKTOP", nullptr);
    ScopedEnv session("DESKTOP_SESSION", nullptr);
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);

    auto opener = make_desktop_opener();
    // The characters "&", "$(", ";" and the backquotes would each mean something to a shell that
    // read the link as code.
    const std::string link = "https://www.libsdl.org/?a=1&b=$(touch x);`id`";
    opener->open(link);
    std::string text;
    // Up to 500 waits of 10 ms, about five seconds, ending at the first text found.
    for (int i = 0; i < 500 && text.empty(); ++i) {
        std::this_thread::sleep_for(10ms);
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    EXPECT_EQ(text, "1\n" + link + "\n");
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace skarvel
