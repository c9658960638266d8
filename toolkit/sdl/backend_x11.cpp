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

void set_transient_for(SDL_Window* window, SDL_Window* owner) {
    Handle h = handle(window), o = handle(owner);
    if (!h || !o) return;
    XSetTransientForHint(h.display, h.window, o.window);
    XFlush(h.display);
}

void prepare_map(SDL_Window* window, Kind kind) {
    Handle h = handle(window);
    if (!h) return;
    Atom type = atom(h.display, kind == Kind::dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_UTILITY");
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
void set_transient_for(SDL_Window*, SDL_Window*) {}
void prepare_map(SDL_Window*, Kind) {}
std::string resources(SDL_Window*) { return {}; }
bool resize_in_place(SDL_Window*, int, int) { return false; }
int connection_fd(SDL_Window*) { return -1; }

#endif

}  // namespace skarvel::x11
