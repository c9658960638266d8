/*
 * Makes SIGTERM and SIGINT end the process from inside the signal handler, unless they were
 * already ignored.
 */
#include "toolkit/linux/end_on_signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace skarvel {

namespace {

// _exit may be called in a signal handler; exit would run destructors and atexit functions amid
// interrupted code.
void end_at_once(int) { _exit(0); }

}  // namespace

void end_at_once_on_signals() {
    struct sigaction action {};
    action.sa_handler = end_at_once;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGTERM, SIGINT}) {
        struct sigaction old {};
        // nohup, a shell's background job.
        if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace skarvel
