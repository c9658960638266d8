// What the backend says and hears on the Wayland connection: the protocols'
// interface tables (generated into the program by wayland-scanner from
// their descriptions; see wayland.cmake), the numbers of the requests sent
// (their places in the descriptions, which never change for a version) and
// the events heard, as the listener tables the client library calls.
// Only the versions bound (backend.cpp) matter: an event of a later version
// is never sent to us.
#pragma once

#include <cstdint>

#include "toolkit/wayland/calls.h"

extern "C" {
// The client library reads the argument types of requests and events from these tables, and a
// request number below is an index into its interface's table.
extern const struct wl_interface wl_registry_interface;
extern const struct wl_interface wl_callback_interface;
extern const struct wl_interface wl_compositor_interface;
extern const struct wl_interface wl_shm_interface;
extern const struct wl_interface wl_shm_pool_interface;
extern const struct wl_interface wl_buffer_interface;
extern const struct wl_interface wl_surface_interface;
extern const struct wl_interface wl_seat_interface;
extern const struct wl_interface wl_pointer_interface;
extern const struct wl_interface wl_keyboard_interface;
extern const struct wl_interface wl_output_interface;
extern const struct wl_interface xdg_wm_base_interface;
extern const struct wl_interface xdg_surface_interface;
extern const struct wl_interface xdg_toplevel_interface;
extern const struct wl_interface zxdg_decoration_manager_v1_interface;
extern const struct wl_interface zxdg_toplevel_decoration_v1_interface;
}

namespace skarvel::wayland {

// Requests.
namespace display_request { inline constexpr std::uint32_t get_registry = 1; }
namespace registry_request { inline constexpr std::uint32_t bind = 0; }
namespace compositor_request { inline constexpr std::uint32_t create_surface = 0; }
namespace shm_request { inline constexpr std::uint32_t create_pool = 0; }
namespace shm_pool_request {
// A pool can be destroyed once its buffers are made: the memory stays mapped in the compositor
// until they are gone too.
inline constexpr std::uint32_t create_buffer = 0, destroy = 1;
}
namespace buffer_request { inline constexpr std::uint32_t destroy = 0; }
namespace surface_request {
// attach, damage and set_buffer_scale only prepare the next state; commit applies them together.
inline constexpr std::uint32_t destroy = 0, attach = 1, damage = 2, commit = 6, set_buffer_scale = 8;
}
namespace seat_request {
inline constexpr std::uint32_t get_pointer = 0, get_keyboard = 1;
}
namespace pointer_request {
// set_cursor has to carry the serial of the latest pointer enter, or the compositor ignores it.
inline constexpr std::uint32_t set_cursor = 0, release = 1;  // release: version 3
}
namespace keyboard_request { inline constexpr std::uint32_t release = 0; }  // version 3
namespace wm_base_request {
// A pong returns the serial of its ping; without it the compositor may take the program for hung.
inline constexpr std::uint32_t destroy = 0, get_xdg_surface = 2, pong = 3;
}
namespace xdg_surface_request {
// ack_configure returns the configure's serial and goes before the commit that answers it; a new
// surface gets no buffer before its first configure.
inline constexpr std::uint32_t destroy = 0, get_toplevel = 1, ack_configure = 4;
}
namespace toplevel_request {
// Size limits count from the next commit, and 0 means no limit; equal minimum and maximum ask for
// a fixed size.
inline constexpr std::uint32_t destroy = 0, set_parent = 1, set_title = 2, set_app_id = 3, set_max_size = 7,
                               set_min_size = 8;
}
namespace decoration_manager_request {
inline constexpr std::uint32_t destroy = 0, get_toplevel_decoration = 1;
}
namespace decoration_request {
inline constexpr std::uint32_t destroy = 0, set_mode = 1;
}
inline constexpr std::uint32_t decoration_server_side = 2;
inline constexpr std::uint32_t shm_argb8888 = 0, shm_xrgb8888 = 1;
// Bits of the mask in the capabilities event: 3 means both devices.
inline constexpr std::uint32_t seat_has_pointer = 1, seat_has_keyboard = 2;
inline constexpr std::uint32_t output_mode_current = 1;
inline constexpr std::uint32_t keymap_xkb_v1 = 1;
inline constexpr std::uint32_t left_button = 0x110;  // BTN_LEFT

using Fixed = std::int32_t;  // wl_fixed_t: 24.8
// The low 8 bits are the fraction: 640 gives 2.5 and -128 gives -0.5, both exact in a double.
inline double from_fixed(Fixed f) { return f / 256.0; }

struct Array;  // wl_array: passed through, never read

// Events: a table of calls, in the order of the description.
struct RegistryListener {
    // `name` is the number to pass to bind, and `version` the highest the compositor offers;
    // binding a higher one is a protocol error.
    void (*global)(void* data, Proxy*, std::uint32_t name, const char* interface, std::uint32_t version);
    void (*global_remove)(void* data, Proxy*, std::uint32_t name);
};
struct BufferListener {
    // Until this comes the compositor may still read the buffer, so painting in it could show a
    // half-drawn picture.
    void (*release)(void* data, Proxy*);
};
struct SurfaceListener {
    // A surface can be on several outputs at once: a second enter may come before any leave.
    void (*enter)(void* data, Proxy*, Proxy* output);
    void (*leave)(void* data, Proxy*, Proxy* output);
};
struct SeatListener {
    // Sent again when devices come or go, each time with the whole mask.
    void (*capabilities)(void* data, Proxy*, std::uint32_t capabilities);
    void (*name)(void* data, Proxy*, const char* name);
};
struct PointerListener {
    // x and y are in the surface's own coordinates, not in buffer pixels.
    void (*enter)(void* data, Proxy*, std::uint32_t serial, Proxy* surface, Fixed x, Fixed y);
    void (*leave)(void* data, Proxy*, std::uint32_t serial, Proxy* surface);
    void (*motion)(void* data, Proxy*, std::uint32_t time, Fixed x, Fixed y);
    void (*button)(void* data, Proxy*, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                   std::uint32_t state);
    void (*axis)(void* data, Proxy*, std::uint32_t time, std::uint32_t axis, Fixed value);
    void (*frame)(void* data, Proxy*);                                                    // version 5
    void (*axis_source)(void* data, Proxy*, std::uint32_t source);                       // version 5
    void (*axis_stop)(void* data, Proxy*, std::uint32_t time, std::uint32_t axis);        // version 5
    void (*axis_discrete)(void* data, Proxy*, std::uint32_t axis, std::int32_t discrete);  // version 5
};
struct KeyboardListener {
    // The descriptor is ours to close, whether or not the format is one we can read.
    void (*keymap)(void* data, Proxy*, std::uint32_t format, std::int32_t fd, std::uint32_t size);
    void (*enter)(void* data, Proxy*, std::uint32_t serial, Proxy* surface, Array* keys);
    void (*leave)(void* data, Proxy*, std::uint32_t serial, Proxy* surface);
    // An evdev code; xkbcommon's keycode is 8 more, so 30 is looked up as 38.
    void (*key)(void* data, Proxy*, std::uint32_t serial, std::uint32_t time, std::uint32_t key, std::uint32_t state);
    void (*modifiers)(void* data, Proxy*, std::uint32_t serial, std::uint32_t depressed, std::uint32_t latched,
                      std::uint32_t locked, std::uint32_t group);
    // `rate` is keys a second and `delay` milliseconds: 25 means one every 40 ms, and 0 no repeat.
    void (*repeat_info)(void* data, Proxy*, std::int32_t rate, std::int32_t delay);  // version 4
};
struct OutputListener {
    void (*geometry)(void* data, Proxy*, std::int32_t x, std::int32_t y, std::int32_t physical_width,
                     std::int32_t physical_height, std::int32_t subpixel, const char* make, const char* model,
                     std::int32_t transform);
    void (*mode)(void* data, Proxy*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                 std::int32_t refresh);
    // Ends a group of output events, so that a change of several properties can be taken as one.
    void (*done)(void* data, Proxy*);                    // version 2
    void (*scale)(void* data, Proxy*, std::int32_t factor);  // version 2
};
struct WmBaseListener {
    void (*ping)(void* data, Proxy*, std::uint32_t serial);
};
struct XdgSurfaceListener {
    // Closes a configure sequence: the toplevel's configure comes before it, and this serial is
    // the one to acknowledge.
    void (*configure)(void* data, Proxy*, std::uint32_t serial);
};
struct ToplevelListener {
    // A width or height of 0 leaves that size to the program.
    void (*configure)(void* data, Proxy*, std::int32_t width, std::int32_t height, Array* states);
    void (*close)(void* data, Proxy*);
};
struct DecorationListener {
    void (*configure)(void* data, Proxy*, std::uint32_t mode);
};

// The library takes a listener as an array of calls.
template <class Table>
Listener* as_listener(const Table& table) {
    // The cast relies on each table holding nothing but function pointers in event order. The
    // library keeps the pointer and does not copy the table, so a table has to outlive its proxy;
    // an event whose entry is null aborts the program.
    return reinterpret_cast<Listener*>(const_cast<Table*>(&table));
}

}  // namespace skarvel::wayland
