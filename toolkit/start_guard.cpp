#include "toolkit/start_guard.h"

namespace skarvel {

bool StartGuard::admit(const std::string& target) {
    const Clock::time_point t = now();
    // Marks older than the quiet time decide nothing any more; failing ones
    // go when their box is closed.
    for (auto it = marks_.begin(); it != marks_.end();)
        it = !it->second.failing && t - it->second.last >= quiet_time ? marks_.erase(it) : std::next(it);
    auto [mark, fresh] = marks_.try_emplace(target, Mark{t});
    if (fresh) return true;
    if (mark->second.failing) return false;
    mark->second.last = t;
    return false;
}

void StartGuard::failing(const std::string& target) { marks_[target] = Mark{now(), true}; }

void StartGuard::failures_shown() {
    for (auto it = marks_.begin(); it != marks_.end();) it = it->second.failing ? marks_.erase(it) : std::next(it);
}

}  // namespace skarvel
