// Marks on the way to the first frame, for bench/startup-windows.sh: with
// SKARVEL_START_MARKS set in the environment, a program built with
// SKARVEL_START_MARKS defined prints "mark NAME WALL_US CPU_US" on stdout at
// each step (wall clock in microseconds since 1970, the process's CPU time,
// user and kernel), so that the benchmark can tell where the time to content
// goes. Elsewhere mark() is nothing.
#pragma once

#ifdef SKARVEL_START_MARKS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace skarvel::start_marks {

inline unsigned long long ticks(FILETIME t) { return (unsigned long long)t.dwHighDateTime << 32 | t.dwLowDateTime; }

inline void print(const char* name, unsigned long long wall_ticks) {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // FILETIME counts 100 ns from 1601.
    constexpr unsigned long long unix_epoch = 116444736000000000ULL;
    std::printf("mark %s %llu %llu\n", name, (wall_ticks - unix_epoch) / 10, (ticks(kernel) + ticks(user)) / 10);
    std::fflush(stdout);
}

inline void mark(const char* name) {
    static const bool on = std::getenv("SKARVEL_START_MARKS") != nullptr;
    if (!on) return;
    static bool first = true;
    if (first) {
        // When the system made the process: what came before main.
        first = false;
        FILETIME created, exited, kernel, user;
        GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
        print("created", ticks(created));
    }
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    print(name, ticks(now));
}

}  // namespace skarvel::start_marks
#else
namespace skarvel::start_marks {
inline void mark(const char*) {}
}  // namespace skarvel::start_marks
#endif
