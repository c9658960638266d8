// What SDL 2 does not tell an X11 window manager about our windows. Every call
// does nothing when the window is not on an X11 display (Wayland, the dummy
// and offscreen drivers).
#pragma once

#include <string>

#include <SDL.h>

namespace skarvel::x11 {

// WM_NAME as the window manager can decode it: SDL writes UTF-8 bytes into a
// Latin-1 property, so "Kūrėjas" came out garbled in older window managers.
void set_legacy_title(SDL_Window* window, const std::string& utf8);

// The label of the window's taskbar button and icon.
void set_icon_name(SDL_Window* window, const std::string& utf8);

// The window type and states a window manager reads when the window is
// mapped; it drops the states on unmapping, so call this before every show.
// secondary: a window of its own beside the main one (not kept above it),
// off the taskbar and pager; dialog: a modal dialog.
enum class Kind { secondary, dialog };
void prepare_map(SDL_Window* window, Kind kind);

// The title bar offers close alone: no maximize, minimize or resizing (the
// Motif hints, which the window managers of every desktop read).
void offer_close_only(SDL_Window* window);

// What the window manager's frame adds to the window's size, from
// _NET_FRAME_EXTENTS: {left + right, top + bottom} in pixels; {0, 0} when
// unknown (not on X11, no window manager, not mapped yet).
struct FrameSize {
    int width = 0, height = 0;
};
FrameSize frame_size(SDL_Window* window);

// The X resource database as xrdb loaded it when the display opened (empty
// when there is none, or no X11 display).
std::string resources(SDL_Window* window);

// Gives a window of fixed size another size and nothing else: SDL moves and
// raises such a window after resizing it, which brings the picture window to
// the front each time it is given a new picture. SDL learns the new size
// from the server's answer. False when not on X11 (then SDL must do it).
bool resize_in_place(SDL_Window* window, int width, int height);

// The socket of the window's X connection, to wait on for events; -1 when the
// window is not on an X11 display.
int connection_fd(SDL_Window* window);

}  // namespace skarvel::x11
