// The narrow seam between the window layer and the platform. The SDL backend
// (toolkit/sdl/) drives real windows on Linux; the headless one (toolkit/headless/)
// keeps everything in memory for tests and the replay tool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/geometry.h"
#include "toolkit/media.h"
#include "toolkit/pixmap.h"

namespace skarvel {

using WindowId = std::uint32_t;
inline constexpr WindowId no_window = 0;

enum class WindowRole {
    main,     // ordinary top-level window with a taskbar entry
    utility,  // small secondary window owned by the main window
    dialog,   // modal dialog owned by the main window
};

struct WindowSpec {
    std::string title;           // UTF-8
    Size client_size;
    std::optional<Point> position;  // screen position of the client area; nullopt = centred
    WindowRole role = WindowRole::main;
    WindowId owner = no_window;
};

enum class CursorShape { arrow, hand };

enum class EventType {
    none,
    pointer_move,   // x, y in the window's client coordinates
    button_down,    // left button
    button_up,
    key_down,       // key: "Return", "space", "Tab", "Escape", "Left", "Home", "Alt+1", ...
    key_up,
    close_request,  // the window's close button
    expose,         // the window needs its whole surface presented again
    quit,           // the session ends (logout, SIGTERM)
    activate,       // an assistive technology's click: key names the control
};

struct Event {
    EventType type = EventType::none;
    WindowId window = no_window;
    int x = 0, y = 0;
    std::string key;
};

struct WindowSurface {
    Canvas canvas;
    bool fresh = false;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual Media& media() = 0;

    // Windows are created hidden.
    virtual WindowId create_window(const WindowSpec& settings) = 0;
    virtual void destroy_window(WindowId window) = 0;
    virtual void set_visible(WindowId window, bool visible) = 0;
    virtual void set_title(WindowId window, const std::string& utf8) = 0;
    virtual void set_client_size(WindowId window, Size size) = 0;
    virtual Point position(WindowId window) = 0;  // screen position of the client area
    virtual void set_position(WindowId window, Point position) = 0;
    virtual void raise(WindowId window) = 0;
    virtual Size screen_size() = 0;
    // The part of the screen a window may take: the screen without the
    // desktop's panels and docks.
    virtual Rect work_area() = 0;
    // What the desktop's frame (title bar and borders) adds to the window's
    // client area, in window units; nothing where it is not known (a window
    // never shown, no window manager).
    virtual Size frame_size(WindowId) { return {}; }

    // The window's pixels, painted in place: the SDL backend hands out the
    // very memory the screen is updated from, so a window costs one picture
    // of its size, not two. What is painted stays there, presented or not,
    // until the surface is replaced (a new size); `fresh` says it was, and
    // holds nothing yet. Empty when the window has nothing to draw on now.
    virtual WindowSurface surface(WindowId window) = 0;
    // Shows the changed rectangles of the window's surface on the screen.
    virtual void present(WindowId window, const std::vector<Rect>& dirty) = 0;
    virtual void set_cursor(CursorShape shape) = 0;

    // Waits for the next event, at most timeout_ms (-1: no limit). Returns
    // false when the time ran out without one, or when one of the watched
    // descriptors has input.
    virtual bool wait_event(Event& event, int timeout_ms) = 0;
    // Descriptors (sockets) whose input ends a wait_event too; replaces the
    // ones given before. Where waiting is not on descriptors, nothing.
    virtual void watch_descriptors(const std::vector<int>&) {}

    // Pixels per window unit on this screen (2 on a HiDPI one). Everything
    // handed to and from the backend is in window units: sizes, positions,
    // the work area, pointer events, the rectangles presented; only the
    // surface's canvas has pixels, and knows its scale.
    virtual int scale() const { return 1; }

    // False where nobody can answer a dialog (the headless backend): modal
    // windows then return at once.
    virtual bool interactive() const { return true; }
};

}  // namespace skarvel
