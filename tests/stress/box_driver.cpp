// Opens and closes error boxes of a running browser as fast as they appear,
// with the real pointer and keyboard (XTest), and reports whether the
// program lived through it, with its memory and open descriptors.
//
//   skarvel_box_driver PID WINDOW-NAME SLOT-X SLOT-Y BOXES
//
// A click at SLOT-X, SLOT-Y (client coordinates of the window named
// WINDOW-NAME) must bring up an error box. Each box is closed the moment it
// is mapped: even ones by a click on OK, odd ones by Return. The memory and
// descriptors are sampled after the first tenth of the boxes (the caches and
// the allocator have settled by then) and after the last.
//
// Prints "boxes=N seconds=S repeats=R rss_kb=A..B fds=C..D" and exits 0 when
// all boxes came and went, 1 when the program died or stopped answering.
// A click that comes within a few milliseconds of a window's getting the
// focus is dropped by SDL; such a click is repeated and counted in `repeats`.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The box may be gone by the time we ask about it; the driver only notes it.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }

long rss_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int open_fds(pid_t pid) {
    DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!dir) return -1;
    int n = 0;
    while (const dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.') ++n;
    ::closedir(dir);
    return n;
}

std::string window_name(Display* d, Window w) {
    char* name = nullptr;
    if (!XFetchName(d, w, &name) || !name) return {};
    std::string out = name;
    XFree(name);
    return out;
}

std::optional<Window> find_top_level(Display* d, const std::string& name) {
    Window root_back, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_back, &parent, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && window_name(d, children[i]) == name)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

struct Box {
    int x, y, width, height;  // on the screen
};

std::optional<Box> screen_rect(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return std::nullopt;
    int x = 0, y = 0;
    Window child;
    if (!XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return std::nullopt;
    return Box{x, y, a.width, a.height};
}

void click(Display* d, int x, int y) {
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

void press_return(Display* d, Window box, int x, int y) {
    // The box takes the keyboard's focus just after it is mapped;
    // a key pressed before that would go to the closed box's window, or
    // nowhere. (No user is that fast.)
    for (int tries = 0; tries < 500; ++tries) {
        Window focus;
        int revert;
        XGetInputFocus(d, &focus, &revert);
        if (focus == box) break;
        struct timespec nap{0, 1000000};
        nanosleep(&nap, nullptr);
    }
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    const KeyCode key = XKeysymToKeycode(d, XK_Return);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    XFlush(d);
}

// Waits up to `ms` for a structure event on the root window that `wanted`
// accepts; false when the time ran out.
template <class Wanted>
bool wait_for(Display* d, int ms, Wanted wanted) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (wanted(e)) return true;
        }
        struct timespec nap{0, 1000000};
        nanosleep(&nap, nullptr);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s PID WINDOW-NAME SLOT-X SLOT-Y BOXES\n", argv[0]);
        return 2;
    }
    const pid_t pid = std::atoi(argv[1]);
    const std::string main_name = argv[2];
    const int slot_x = std::atoi(argv[3]), slot_y = std::atoi(argv[4]), boxes = std::atoi(argv[5]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    XSetErrorHandler(ignore_x_error);
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "no XTest extension\n");
        return 2;
    }
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);

    std::optional<Window> main_window;
    for (int tries = 0; tries < 200 && !main_window && alive(pid); ++tries) {
        main_window = find_top_level(d, main_name);
        if (!main_window) usleep(50000);
    }
    if (!main_window) {
        std::fprintf(stderr, "the window \"%s\" did not appear\n", main_name.c_str());
        return 1;
    }
    const std::optional<Box> main_rect = screen_rect(d, *main_window);
    if (!main_rect) return 1;

    const auto start = Clock::now();
    int repeats = 0;
    long rss_first = -1, rss_last = -1;
    int fds_first = -1, fds_last = -1;
    for (int i = 0; i < boxes; ++i) {
        if (i == boxes / 10) {
            rss_first = rss_kb(pid);
            fds_first = open_fds(pid);
        }
        // A click on the slot: the box it raises.
        Window box = 0;
        for (int tries = 0; !box; ++tries) {
            if (!alive(pid)) {
                std::printf("the program died after %d boxes\n", i);
                return 1;
            }
            if (tries == 5) {
                std::printf("no error box for click %d\n", i + 1);
                return 1;
            }
            if (tries > 0) {
                ++repeats;
                std::fprintf(stderr, "repeat: open %d\n", i + 1);
            }
            click(d, main_rect->x + slot_x, main_rect->y + slot_y);
            wait_for(d, 2000, [&](const XEvent& e) {
                if (e.type != MapNotify || e.xmap.window == *main_window) return false;
                box = e.xmap.window;
                return true;
            });
        }
        const std::optional<Box> r = screen_rect(d, box);
        if (!r) {
            std::printf("box %d vanished before it could be closed\n", i + 1);
            return 1;
        }
        // Closed by OK (centred at the bottom: 16 below it, 26 high) or by Return.
        bool closed = false;
        for (int tries = 0; !closed; ++tries) {
            if (!alive(pid)) {
                std::printf("the program died closing box %d\n", i + 1);
                return 1;
            }
            if (tries == 5) {
                std::printf("box %d does not close\n", i + 1);
                return 1;
            }
            if (tries > 0) {
                ++repeats;
                std::fprintf(stderr, "repeat: close %d\n", i + 1);
            }
            if (i % 2 == 0)
                click(d, r->x + r->width / 2, r->y + r->height - 16 - 13);
            else
                press_return(d, box, r->x + r->width / 2, r->y + 8);
            closed = wait_for(d, 2000, [&](const XEvent& e) {
                return (e.type == UnmapNotify && e.xunmap.window == box) ||
                       (e.type == DestroyNotify && e.xdestroywindow.window == box);
            });
        }
    }
    // The last box's window goes after it is hidden; let the program settle.
    usleep(300000);
    if (!alive(pid)) {
        std::printf("the program died after the last box\n");
        return 1;
    }
    rss_last = rss_kb(pid);
    fds_last = open_fds(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("boxes=%d seconds=%.1f repeats=%d rss_kb=%ld..%ld fds=%d..%d\n", boxes, seconds, repeats, rss_first,
                rss_last, fds_first, fds_last);
    XCloseDisplay(d);
    return 0;
}
