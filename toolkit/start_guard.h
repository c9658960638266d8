// One start per press. A target handed to the desktop is not started again
// when it is asked for a second time within a second of the last time (a
// double click, a key that repeats, impatience while a slow installer comes
// up), nor while the failure of its last start is being reported: once that
// error box is closed it may start again at once.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace skarvel {

class StartGuard {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration quiet_time = std::chrono::seconds(1);

    // The clock is the system's steady one unless a test or the replay tool
    // sets another.
    void set_clock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

    // Whether `target`, asked for now, is to be started. Every request counts
    // as the last one, started or not, so a burst of clicks starts once.
    bool admit(const std::string& target);

    // The last start of `target` failed, and an error box is about to say so.
    void failing(const std::string& target);
    // The error box is closed: the targets it spoke of may start again.
    void failures_shown();

private:
    struct Mark {
        Clock::time_point last;
        bool failing = false;
    };
    Clock::time_point now() const { return now_ ? now_() : Clock::now(); }

    std::function<Clock::time_point()> now_;
    std::map<std::string, Mark> marks_;
};

}  // namespace skarvel
