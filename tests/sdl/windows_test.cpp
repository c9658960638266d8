// Real windows on an X display (the test runs under Xvfb, 1024 x 768, no
// window manager): what the window manager and the screen get to see, read
// back over a connection of our own.
#include "toolkit/sdl/sdl_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/error.h"
#include "toolkit/paint.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef CursorShape  // X.h's, not ours

namespace skarvel {
namespace {

WindowSpec settings(std::string title, Size size, std::optional<Point> position = {},
                WindowRole role = WindowRole::main, WindowId owner = no_window) {
    WindowSpec s;
    s.title = std::move(title);
    s.client_size = size;
    s.position = position;
    s.role = role;
    s.owner = owner;
    return s;
}

SDL_SysWMinfo wm_info(WindowId id) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    EXPECT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(id), &info)) << SDL_GetError();
    EXPECT_EQ(info.subsystem, SDL_SYSWM_X11);
    return info;
}

Window xwindow(WindowId id) { return wm_info(id).info.x11.window; }

// Waits until the X server has carried out everything SDL asked of it.
void sync(WindowId id) { XSync(wm_info(id).info.x11.display, False); }

class XProbe {
public:
    XProbe() : d_(XOpenDisplay(nullptr)) {}
    ~XProbe() {
        if (d_) XCloseDisplay(d_);
    }
    Display* display() const { return d_; }
    Atom atom(const char* name) { return XInternAtom(d_, name, False); }

    std::vector<unsigned long> longs(Window w, const char* property) {
        std::vector<unsigned long> out;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d_, w, atom(property), 0, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            data && format == 32) {
            auto* values = reinterpret_cast<unsigned long*>(data);
            out.assign(values, values + count);
        }
        if (data) XFree(data);
        return out;
    }

    bool has_atom(Window w, const char* property, const char* value) {
        auto atoms = longs(w, property);
        return std::find(atoms.begin(), atoms.end(), atom(value)) != atoms.end();
    }

    // Any ICCCM text property (STRING, COMPOUND_TEXT, UTF8_STRING) as UTF-8.
    std::string text(Window w, const char* property) {
        XTextProperty prop;
        std::string out = "<missing>";
        if (!XGetTextProperty(d_, w, &prop, atom(property))) return out;
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(d_, &prop, &list, &count) >= Success && count > 0) out = list[0];
        if (list) XFreeStringList(list);
        XFree(prop.value);
        return out;
    }

    std::pair<std::string, std::string> wm_class(Window w) {
        XClassHint hint{};
        if (!XGetClassHint(d_, w, &hint)) return {};
        std::pair<std::string, std::string> out{hint.res_name, hint.res_class};
        XFree(hint.res_name);
        XFree(hint.res_class);
        return out;
    }

    Window transient_for(Window w) {
        Window owner = 0;
        XGetTransientForHint(d_, w, &owner);
        return owner;
    }

    Point origin(Window w) {
        Point p;
        Window child;
        XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &p.x, &p.y, &child);
        return p;
    }

    Size size(Window w) {
        XWindowAttributes a;
        XGetWindowAttributes(d_, w, &a);
        return {a.width, a.height};
    }

    bool mapped(Window w) {
        XWindowAttributes a;
        XGetWindowAttributes(d_, w, &a);
        return a.map_state == IsViewable;
    }

    // 0xRRGGBB as the screen shows it.
    std::uint32_t pixel(Window w, int x, int y) {
        XImage* image = XGetImage(d_, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xdeadbeef;
        std::uint32_t p = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return p;
    }

private:
    Display* d_;
};

class SdlWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(probe.display(), nullptr) << "these tests need an X display (run them under xvfb-run)";
        icon = Pixmap(3, 2, 0xff102030u);
        icon.at(2, 1) = 0x80ff8000u;
        backend = make_sdl_backend({.app_name = "SKARVEL", .icon = &icon});
    }

    XProbe probe;
    Pixmap icon;
    std::unique_ptr<Backend> backend;
};

TEST_F(SdlWindows, MainWindowIsACentredTopLevelWithTheApplicationsNameAndIcon) {
    const std::string title = "Kūrėjas „Skarvel“";
    WindowId main = backend->create_window(settings(title, {320, 200}));
    Window w = xwindow(main);
    sync(main);
    EXPECT_FALSE(probe.mapped(w)) << "windows start hidden";

    backend->set_visible(main, true);
    sync(main);
    EXPECT_TRUE(probe.mapped(w));
    EXPECT_EQ(backend->screen_size(), (Size{1024, 768}));
    EXPECT_EQ(probe.size(w), (Size{320, 200}));
    EXPECT_EQ(probe.origin(w), (Point{352, 284}));
    EXPECT_EQ(backend->position(main), (Point{352, 284}));

    EXPECT_EQ(probe.wm_class(w), (std::pair<std::string, std::string>{"SKARVEL", "SKARVEL"}));
    EXPECT_EQ(getenv("SDL_VIDEO_X11_WMCLASS"), nullptr) << "programs we open must not take our class";
    EXPECT_EQ(getenv("XCOMPOSEFILE"), nullptr) << "nor lose their compose table";
    EXPECT_EQ(probe.text(w, "_NET_WM_ICON_NAME"), "SKARVEL");
    EXPECT_EQ(probe.text(w, "WM_ICON_NAME"), "SKARVEL");
    EXPECT_EQ(probe.text(w, "_NET_WM_NAME"), title);
    EXPECT_EQ(probe.text(w, "WM_NAME"), title) << "older window managers read this one";
    EXPECT_TRUE(probe.has_atom(w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL"));
    EXPECT_FALSE(probe.has_atom(w, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"));
    // A tool window's title bar: moving and closing, no maximize, minimize
    // or resizing (Motif hints: flags, functions, decorations, ...).
    const auto motif = probe.longs(w, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0], 3u) << "functions and decorations given";
    EXPECT_EQ(motif[1], 4u | 32u) << "move and close only";
    EXPECT_EQ(motif[2], 2u | 8u | 16u) << "border, title and window menu";

    // Size hints pin the size: the window manager offers no resizing.
    XSizeHints hints{};
    long supplied;
    ASSERT_TRUE(XGetWMNormalHints(probe.display(), w, &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, 320);
    EXPECT_EQ(hints.max_width, 320);
    EXPECT_EQ(hints.max_height, 200);

    // _NET_WM_ICON: width, height, then 0xAARRGGBB pixels row by row (32-bit
    // items, which Xlib hands out sign-extended in longs).
    auto net_icon = probe.longs(w, "_NET_WM_ICON");
    ASSERT_EQ(net_icon.size(), 2u + 6u);
    EXPECT_EQ(net_icon[0], 3u);
    EXPECT_EQ(net_icon[1], 2u);
    EXPECT_EQ(net_icon[2] & 0xffffffffu, 0xff102030u);
    EXPECT_EQ(net_icon[7] & 0xffffffffu, 0x80ff8000u);

    backend->set_title(main, "Žaidimai");
    sync(main);
    EXPECT_EQ(probe.text(w, "_NET_WM_NAME"), "Žaidimai");
    EXPECT_EQ(probe.text(w, "WM_NAME"), "Žaidimai");
    EXPECT_EQ(probe.text(w, "_NET_WM_ICON_NAME"), "SKARVEL") << "the title must not replace the icon name";
}

TEST_F(SdlWindows, UtilityWindowsStandAloneAndDialogsBelongToTheirOwner) {
    WindowId main = backend->create_window(settings("main", {400, 300}, Point{100, 100}));
    WindowId tool = backend->create_window(settings("pic", {115, 105}, Point{302, 277}, WindowRole::utility, main));
    WindowId dialog = backend->create_window(settings("SKARVEL", {200, 100}, {}, WindowRole::dialog, main));
    for (WindowId id : {main, tool, dialog}) backend->set_visible(id, true);
    sync(main);

    Window m = xwindow(main), t = xwindow(tool), d = xwindow(dialog);
    EXPECT_EQ(probe.origin(m), (Point{100, 100}));

    // Not kept above the main window: no owner, an ordinary window's type,
    // off the taskbar, the same title bar as the main window's.
    EXPECT_EQ(probe.transient_for(t), 0u);
    EXPECT_EQ(probe.origin(t), (Point{302, 277}));
    EXPECT_EQ(probe.size(t), (Size{115, 105}));
    EXPECT_TRUE(probe.has_atom(t, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL"));
    EXPECT_FALSE(probe.has_atom(t, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY"));
    EXPECT_TRUE(probe.has_atom(t, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_EQ(probe.longs(t, "_MOTIF_WM_HINTS"), probe.longs(m, "_MOTIF_WM_HINTS"));
    EXPECT_EQ(backend->frame_size(tool), (Size{0, 0})) << "no window manager, no frame";

    EXPECT_EQ(probe.transient_for(d), m);
    EXPECT_EQ(probe.longs(d, "_MOTIF_WM_HINTS") == probe.longs(m, "_MOTIF_WM_HINTS"), false)
        << "the error box keeps a dialog's title bar";
    EXPECT_EQ(probe.origin(d), (Point{200, 200})) << "centred over the owner's client area";
    EXPECT_TRUE(probe.has_atom(d, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_TRUE(probe.has_atom(d, "_NET_WM_STATE", "_NET_WM_STATE_MODAL"));

    // An owner at the screen's edge still gets its dialog on the screen.
    backend->set_position(main, {-300, 600});
    WindowId edge = backend->create_window(settings("SKARVEL", {200, 100}, {}, WindowRole::dialog, main));
    EXPECT_EQ(backend->position(edge), (Point{0, 668}));
}

TEST_F(SdlWindows, ShowingAgainPutsTheWindowWhereItWas) {
    WindowId main = backend->create_window(settings("main", {400, 300}));
    WindowId tool = backend->create_window(settings("pic", {115, 105}, Point{302, 277}, WindowRole::utility, main));
    Window t = xwindow(tool);
    backend->set_visible(tool, true);
    backend->set_position(tool, {420, 310});  // the user dragged it
    backend->set_visible(tool, false);
    sync(tool);
    EXPECT_FALSE(probe.mapped(t));

    // A window manager may place a window anew when it is mapped again.
    XMoveWindow(probe.display(), t, 0, 0);
    XSync(probe.display(), False);

    backend->set_visible(tool, true);
    sync(tool);
    EXPECT_TRUE(probe.mapped(t));
    EXPECT_EQ(probe.origin(t), (Point{420, 310}));
    EXPECT_EQ(backend->position(tool), (Point{420, 310}));

    // Moved while hidden: it appears at the new place.
    backend->set_visible(tool, false);
    backend->set_position(tool, {500, 320});
    backend->set_visible(tool, true);
    sync(tool);
    EXPECT_EQ(probe.origin(t), (Point{500, 320}));
}

TEST_F(SdlWindows, PaintedPixelsReachTheScreenOnlyWherePresented) {
    WindowId id = backend->create_window(settings("paint", {64, 48}, Point{50, 60}));
    Window w = xwindow(id);
    backend->set_visible(id, true);

    auto fill = [](const Canvas& c, std::uint32_t colour) {
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) c.at(x, y) = colour;
    };
    WindowSurface first = backend->surface(id);
    ASSERT_FALSE(first.canvas.empty());
    EXPECT_TRUE(first.fresh);
    EXPECT_EQ(first.canvas.bounds(), (Rect{0, 0, 64, 48}));
    fill(first.canvas, 0xff0000ffu);
    backend->present(id, {{0, 0, 64, 48}});
    sync(id);
    EXPECT_EQ(probe.pixel(w, 0, 0), 0x0000ffu);
    EXPECT_EQ(probe.pixel(w, 63, 47), 0x0000ffu);

    // The same surface again, keeping what was painted; only the named
    // rectangle reaches the screen, at its own place.
    WindowSurface again = backend->surface(id);
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(again.canvas.at(30, 30), 0xff0000ffu);
    fill(again.canvas, 0xffff0000u);
    again.canvas.at(12, 6) = 0xff00ff00u;
    backend->present(id, {{10, 5, 20, 8}});
    sync(id);
    EXPECT_EQ(probe.pixel(w, 10, 5), 0xff0000u);
    EXPECT_EQ(probe.pixel(w, 29, 12), 0xff0000u);
    EXPECT_EQ(probe.pixel(w, 12, 6), 0x00ff00u);
    EXPECT_EQ(probe.pixel(w, 9, 5), 0x0000ffu);
    EXPECT_EQ(probe.pixel(w, 30, 5), 0x0000ffu);
    EXPECT_EQ(probe.pixel(w, 10, 4), 0x0000ffu);
    EXPECT_EQ(probe.pixel(w, 10, 13), 0x0000ffu);

    // Nothing named, nothing shown; rectangles reaching outside are clipped.
    backend->present(id, {});
    sync(id);
    EXPECT_EQ(probe.pixel(w, 0, 0), 0x0000ffu);
    backend->present(id, {{-10, -10, 15, 15}, {60, 40, 100, 100}});
    sync(id);
    EXPECT_EQ(probe.pixel(w, 0, 0), 0xff0000u);
    EXPECT_EQ(probe.pixel(w, 63, 47), 0xff0000u);
    EXPECT_EQ(probe.pixel(w, 6, 6), 0x0000ffu);

    // A new size brings a new surface of that size, marked fresh so that the
    // painter fills all of it.
    backend->set_client_size(id, {80, 60});
    sync(id);
    EXPECT_EQ(probe.size(w), (Size{80, 60}));
    WindowSurface bigger = backend->surface(id);
    EXPECT_TRUE(bigger.fresh);
    EXPECT_EQ(bigger.canvas.bounds(), (Rect{0, 0, 80, 60}));
    fill(bigger.canvas, 0xff00ff00u);
    backend->present(id, {{0, 0, 80, 60}});
    sync(id);
    EXPECT_EQ(probe.pixel(w, 79, 59), 0x00ff00u);
    EXPECT_EQ(probe.pixel(w, 40, 30), 0x00ff00u);
}

TEST(SdlStartEnvironment, SetsWhatTheUserLeftUnsetAndTakesBackOnlyThat) {
    setenv("SDL_VIDEO_X11_WMCLASS", "mine", 1);
    unsetenv("XCOMPOSEFILE");
    {
        SdlStartEnvironment outer("SKARVEL");
        EXPECT_STREQ(getenv("SDL_VIDEO_X11_WMCLASS"), "mine");
        EXPECT_STREQ(getenv("XCOMPOSEFILE"), "/dev/null");
        {
            // As the backend's own, inside the program's: it changes nothing.
            SdlStartEnvironment inner("OTHER");
            EXPECT_STREQ(getenv("XCOMPOSEFILE"), "/dev/null");
        }
        EXPECT_STREQ(getenv("XCOMPOSEFILE"), "/dev/null");
    }
    EXPECT_STREQ(getenv("SDL_VIDEO_X11_WMCLASS"), "mine");
    EXPECT_EQ(getenv("XCOMPOSEFILE"), nullptr);
    unsetenv("SDL_VIDEO_X11_WMCLASS");
}

// The keys the window layer acts on, typed on the keyboard (xdotool's fake
// key presses): they arrive by name, with the compose table left unread.
TEST_F(SdlWindows, TypedKeysArriveByName) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    WindowId id = backend->create_window(settings("keys", {100, 100}, Point{10, 10}));
    backend->set_visible(id, true);
    sync(id);
    XSetInputFocus(probe.display(), xwindow(id), RevertToParent, CurrentTime);
    XSync(probe.display(), False);
    Event e;
    while (backend->wait_event(e, 50)) {
    }
    ASSERT_EQ(std::system("xdotool key Return space Tab Escape"), 0);
    std::vector<std::string> keys;
    while (backend->wait_event(e, 300))
        if (e.type == EventType::key_down && e.window == id) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Return", "space", "Tab", "Escape"}));
}

// On a HiDPI screen every window unit is two pixels each way: the window,
// its place, what is painted and presented; the pointer comes back in units.
TEST_F(SdlWindows, AtTwiceTheScaleAUnitIsTwoPixels) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    setenv("SKARVEL_SCALE", "2", 1);
    WindowId id = backend->create_window(settings("hidpi", {160, 100}, Point{20, 30}));
    unsetenv("SKARVEL_SCALE");
    ASSERT_EQ(backend->scale(), 2);
    backend->set_visible(id, true);
    sync(id);
    Window w = xwindow(id);
    EXPECT_EQ(probe.size(w), (Size{320, 200}));
    EXPECT_EQ(probe.origin(w), (Point{40, 60}));
    EXPECT_EQ(backend->position(id), (Point{20, 30}));
    EXPECT_EQ(backend->work_area(), (Rect{0, 0, 512, 384}));  // of a 1024 x 768 screen

    WindowSurface surface = backend->surface(id);
    ASSERT_FALSE(surface.canvas.empty());
    EXPECT_EQ(surface.canvas.scale, 2);
    EXPECT_EQ(surface.canvas.area(), (Rect{0, 0, 160, 100}));
    fill_rect(surface.canvas, surface.canvas.area(), surface.canvas.area(), colors::white);
    fill_rect(surface.canvas, surface.canvas.area(), {10, 10, 5, 5}, colors::red);
    backend->present(id, {{0, 0, 160, 100}});
    sync(id);
    EXPECT_EQ(probe.pixel(w, 20, 20), 0xff0000u);
    EXPECT_EQ(probe.pixel(w, 29, 29), 0xff0000u);
    EXPECT_EQ(probe.pixel(w, 30, 29), 0xffffffu);
    EXPECT_EQ(probe.pixel(w, 19, 25), 0xffffffu);

    Event e;
    while (backend->wait_event(e, 50)) {
    }
    ASSERT_EQ(std::system("xdotool mousemove 141 111"), 0);
    std::optional<Point> moved;
    while (backend->wait_event(e, 300))
        if (e.type == EventType::pointer_move && e.window == id) moved = Point{e.x, e.y};
    EXPECT_EQ(moved, (Point{50, 25}));

    // A new size in units, the place kept.
    backend->set_client_size(id, {100, 80});
    sync(id);
    while (backend->wait_event(e, 100)) {
    }
    EXPECT_EQ(probe.size(w), (Size{200, 160}));
    EXPECT_EQ(probe.origin(w), (Point{40, 60}));
}

TEST_F(SdlWindows, ClosingTheLastWindowIsOnlyARequest) {
    WindowId id = backend->create_window(settings("main", {100, 100}));
    backend->set_visible(id, true);
    Event e;
    while (backend->wait_event(e, 50)) {
    }

    // What a window manager sends when the close button is clicked.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = xwindow(id);
    close.xclient.message_type = probe.atom("WM_PROTOCOLS");
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(probe.atom("WM_DELETE_WINDOW"));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(probe.display(), xwindow(id), False, NoEventMask, &close);
    XSync(probe.display(), False);

    std::vector<EventType> seen;
    while (backend->wait_event(e, 200)) seen.push_back(e.type);
    EXPECT_EQ(seen, (std::vector<EventType>{EventType::close_request}));
}

// SDL's own wait sends a wake-up message to its newest window, over a second
// X connection, for every event queued while it waits; a box destroyed
// meanwhile made the X server answer BadWindow, which ended the program.
// Waiting for events sends none: counted as they come back to us.
TEST_F(SdlWindows, WaitingSendsNoWakeUpMessages) {
    WindowId main = backend->create_window(settings("main", {100, 100}, Point{10, 10}));
    backend->set_visible(main, true);
    WindowId box = backend->create_window(settings("box", {60, 40}, {}, WindowRole::dialog, main));
    backend->set_visible(box, true);
    Event e;
    while (backend->wait_event(e, 50)) {
    }

    struct Count {
        Atom wakeup;
        int seen = 0;
    } count{probe.atom("_SDL_WAKEUP")};
    const auto watch = [](void* data, SDL_Event* event) -> int {
        auto* c = static_cast<Count*>(data);
        if (event->type == SDL_SYSWMEVENT && event->syswm.msg->subsystem == SDL_SYSWM_X11) {
            const XEvent& x = event->syswm.msg->msg.x11.event;
            if (x.type == ClientMessage && x.xclient.message_type == c->wakeup) ++c->seen;
        }
        return 1;
    };
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_AddEventWatch(watch, &count);

    // Events that arrive while the backend waits: a close request now and
    // then, from another client.
    const Window target = xwindow(main);
    std::thread sender([target] {
        Display* d = XOpenDisplay(nullptr);
        for (int i = 0; d && i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            XEvent close{};
            close.xclient.type = ClientMessage;
            close.xclient.window = target;
            close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
            close.xclient.format = 32;
            close.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
            XSendEvent(d, target, False, NoEventMask, &close);
            XFlush(d);
        }
        if (d) XCloseDisplay(d);
    });
    int requests = 0;
    while (backend->wait_event(e, 300))
        if (e.type == EventType::close_request) ++requests;
    sender.join();
    SDL_DelEventWatch(watch, &count);
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);

    EXPECT_EQ(requests, 5);
    EXPECT_EQ(count.seen, 0);
}

TEST_F(SdlWindows, CursorShapesAreCreatedOnceAndSwitched) {
    WindowId id = backend->create_window(settings("main", {100, 100}));
    backend->set_visible(id, true);
    SDL_Cursor* start = SDL_GetCursor();
    backend->set_cursor(CursorShape::hand);
    SDL_Cursor* hand = SDL_GetCursor();
    backend->set_cursor(CursorShape::arrow);
    SDL_Cursor* arrow = SDL_GetCursor();
    backend->set_cursor(CursorShape::hand);
    EXPECT_NE(hand, start);
    EXPECT_NE(arrow, hand);
    EXPECT_EQ(SDL_GetCursor(), hand);
}

TEST(SdlBackend, RefusesWithoutADisplayAndWhenAlreadyRunning) {
    {
        auto first = make_sdl_backend({});
        EXPECT_THROW(make_sdl_backend({}), ToolkitError);
    }
    const std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    setenv("DISPLAY", ":4711", 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    EXPECT_THROW(make_sdl_backend({}), ToolkitError);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    setenv("DISPLAY", display.c_str(), 1);
    // And the failure left nothing behind that stops the next start.
    EXPECT_NO_THROW(make_sdl_backend({}));
}

}  // namespace
}  // namespace skarvel
