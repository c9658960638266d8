#include "toolkit/sdl/backend_x11.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace skarvel::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

struct Handle {
    Display* display = nullptr;
    Window window = 0;
    explicit operator bool() const { return display != nullptr; }
};

Handle handle(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return {info.info.x11.display, info.info.x11.window};
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The ICCCM text properties: Latin-1 STRING when the text fits, COMPOUND_TEXT
// otherwise.
bool text_property(Display* display, const std::string& utf8, XTextProperty& out) {
    char* list[] = {const_cast<char*>(utf8.c_str())};
    return Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &out) >= Success;
}

}  // namespace

void set_legacy_title(SDL_Window* window, const std::string& utf8) {
    Handle h = handle(window);
    XTextProperty prop;
    if (!h || !text_property(h.display, utf8, prop)) return;
    XSetWMName(h.display, h.window, &prop);
    XFree(prop.value);
    XFlush(h.display);
}

void set_icon_name(SDL_Window* window, const std::string& utf8) {
    Handle h = handle(window);
    XTextProperty prop;
    if (!h || !text_property(h.display, utf8, prop)) return;
    XSetWMIconName(h.display, h.window, &prop);
    XFree(prop.value);
    XChangeProperty(h.display, h.window, atom(h.display, "_NET_WM_ICON_NAME"), atom(h.display, "UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
    XFlush(h.display);
}

void prepare_map(SDL_Window* window, Kind kind) {
    Handle h = handle(window);
    if (!h) return;
    // A secondary window is an ordinary one: window managers keep a utility
    // window (and any with WM_TRANSIENT_FOR) above the windows of its
    // group, and the browser, when clicked, must come above the picture.
    Atom type = atom(h.display, kind == Kind::dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(h.display, h.window, atom(h.display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    // Before mapping, a client states its wishes by writing the property itself.
    Atom states[2];
    int count = 0;
    if (kind == Kind::dialog) {
        states[count++] = atom(h.display, "_NET_WM_STATE_MODAL");
    } else {
        states[count++] = atom(h.display, "_NET_WM_STATE_SKIP_TASKBAR");
        states[count++] = atom(h.display, "_NET_WM_STATE_SKIP_PAGER");
    }
    XChangeProperty(h.display, h.window, atom(h.display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), count);
    XFlush(h.display);
}

void offer_close_only(SDL_Window* window) {
    Handle h = handle(window);
    if (!h) return;
    // The Motif WM hints: flags, functions, decorations, input mode, status.
    enum : unsigned long { functions_given = 1, decorations_given = 2 };
    enum : unsigned long { function_move = 4, function_close = 32 };
    enum : unsigned long { decoration_border = 2, decoration_title = 8, decoration_menu = 16 };
    const unsigned long hints[5] = {functions_given | decorations_given, function_move | function_close,
                                    decoration_border | decoration_title | decoration_menu, 0, 0};
    const Atom motif = atom(h.display, "_MOTIF_WM_HINTS");
    XChangeProperty(h.display, h.window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(h.display);
}

FrameSize frame_size(SDL_Window* window) {
    Handle h = handle(window);
    if (!h) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    FrameSize size;
    if (XGetWindowProperty(h.display, h.window, atom(h.display, "_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4 && data) {
        // left, right, top, bottom; 32-bit items arrive as longs.
        const long* extents = reinterpret_cast<const long*>(data);
        const auto sane = [](long v) { return v >= 0 && v < 1000 ? int(v) : 0; };
        size = {sane(extents[0]) + sane(extents[1]), sane(extents[2]) + sane(extents[3])};
    }
    if (data) XFree(data);
    return size;
}

std::string resources(SDL_Window* window) {
    Handle h = handle(window);
    if (!h) return {};
    const char* text = XResourceManagerString(h.display);
    return text ? text : "";
}

bool resize_in_place(SDL_Window* window, int width, int height) {
    Handle h = handle(window);
    if (!h) return false;
    // The size stays fixed for the user: the smallest and largest sizes the
    // window manager allows are the new size. Whatever else SDL put in the
    // hints (the position the program asked for) stays.
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return false;
    long supplied = 0;
    if (!XGetWMNormalHints(h.display, h.window, hints, &supplied)) hints->flags = 0;
    hints->min_width = hints->max_width = hints->base_width = width;
    hints->min_height = hints->max_height = hints->base_height = height;
    hints->flags |= PMinSize | PMaxSize | PBaseSize;
    XSetWMNormalHints(h.display, h.window, hints);
    XFree(hints);
    XResizeWindow(h.display, h.window, unsigned(width), unsigned(height));
    XSync(h.display, False);
    return true;
}

int connection_fd(SDL_Window* window) {
    Handle h = handle(window);
    return h ? ConnectionNumber(h.display) : -1;
}

#else  // SDL built without X11: nothing to add.

void set_legacy_title(SDL_Window*, const std::string&) {}
void set_icon_name(SDL_Window*, const std::string&) {}
void prepare_map(SDL_Window*, Kind) {}
void offer_close_only(SDL_Window*) {}
FrameSize frame_size(SDL_Window*) { return {}; }
std::string resources(SDL_Window*) { return {}; }
bool resize_in_place(SDL_Window*, int, int) { return false; }
int connection_fd(SDL_Window*) { return -1; }

#endif

}  // namespace skarvel::x11
