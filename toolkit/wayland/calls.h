// The calls of Wayland's client library (libwayland-client.so.0) and of
// xkbcommon (libxkbcommon.so.0) our Wayland windows make, opened when the
// program starts on a Wayland desktop, not linked: the program starts on a
// machine that has neither. Declared here from their stable C interfaces
// (libwayland-client's has kept its calls since 1.0; the ones used are
// all in 1.18), so that the program does not link them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct wl_interface;  // wayland-util.h: the protocols' tables

namespace skarvel::wayland {

struct Display;  // wl_display
struct Proxy;    // wl_proxy: any protocol object on our side

using Listener = void (*)();

struct Calls {
    Display* (*display_connect)(const char* name);
    void (*display_disconnect)(Display*);
    int (*display_get_fd)(Display*);
    int (*display_dispatch)(Display*);
    int (*display_dispatch_pending)(Display*);
    int (*display_roundtrip)(Display*);
    int (*display_flush)(Display*);
    int (*display_prepare_read)(Display*);
    int (*display_read_events)(Display*);
    void (*display_cancel_read)(Display*);
    int (*display_get_error)(Display*);
    void (*proxy_marshal)(Proxy*, std::uint32_t opcode, ...);
    Proxy* (*proxy_marshal_constructor)(Proxy*, std::uint32_t opcode, const wl_interface*, ...);
    Proxy* (*proxy_marshal_constructor_versioned)(Proxy*, std::uint32_t opcode, const wl_interface*,
                                                  std::uint32_t version, ...);
    int (*proxy_add_listener)(Proxy*, Listener* listener, void* data);
    void (*proxy_destroy)(Proxy*);
};

struct XkbContext;
struct XkbKeymap;
struct XkbState;

struct KeyCalls {
    XkbContext* (*context_new)(int flags);
    void (*context_unref)(XkbContext*);
    XkbKeymap* (*keymap_new_from_string)(XkbContext*, const char* text, int format, int flags);
    void (*keymap_unref)(XkbKeymap*);
    XkbState* (*state_new)(XkbKeymap*);
    void (*state_unref)(XkbState*);
    int (*state_update_mask)(XkbState*, std::uint32_t depressed_mods, std::uint32_t latched_mods,
                             std::uint32_t locked_mods, std::uint32_t depressed_layout, std::uint32_t latched_layout,
                             std::uint32_t locked_layout);
    std::uint32_t (*state_key_get_layout)(XkbState*, std::uint32_t key);
    int (*keymap_key_get_syms_by_level)(XkbKeymap*, std::uint32_t key, std::uint32_t layout, std::uint32_t level,
                                        const std::uint32_t** syms);
    int (*keysym_get_name)(std::uint32_t keysym, char* buffer, std::size_t size);
    int (*state_mod_name_is_active)(XkbState*, const char* name, int components);
};

// libdecor (libdecor-0.so.0): the frames of our windows where the
// compositor draws none (GNOME). Its plugin draws them in surfaces of its own.
struct Decor;
struct DecorFrame;
struct DecorConfiguration;
struct DecorState;

struct DecorInterface {
    void (*error)(Decor*, int error, const char* message);
    Listener reserved[10];
};

struct DecorFrameInterface {
    void (*configure)(DecorFrame*, DecorConfiguration*, void* data);
    void (*close)(DecorFrame*, void* data);
    void (*commit)(DecorFrame*, void* data);
    void (*dismiss_popup)(DecorFrame*, const char* seat_name, void* data);
    Listener reserved[10];
};

inline constexpr int decor_action_resize = 1 << 1;
inline constexpr int decor_action_minimize = 1 << 2;
inline constexpr int decor_action_fullscreen = 1 << 3;

struct DecorCalls {
    Decor* (*create)(Display*, DecorInterface*);
    void (*unref)(Decor*);
    DecorFrame* (*decorate)(Decor*, Proxy* surface, DecorFrameInterface*, void* data);
    void (*frame_unref)(DecorFrame*);
    void (*frame_set_parent)(DecorFrame*, DecorFrame* parent);
    void (*frame_set_title)(DecorFrame*, const char* title);
    void (*frame_set_app_id)(DecorFrame*, const char* app_id);
    void (*frame_unset_capabilities)(DecorFrame*, int capabilities);
    void (*frame_set_min_content_size)(DecorFrame*, int width, int height);
    void (*frame_set_max_content_size)(DecorFrame*, int width, int height);
    void (*frame_map)(DecorFrame*);
    void (*frame_commit)(DecorFrame*, DecorState*, DecorConfiguration*);
    DecorState* (*state_new)(int width, int height);
    void (*state_free)(DecorState*);
};

inline constexpr int xkb_context_no_default_includes = 1 << 0;
inline constexpr int xkb_context_no_environment_names = 1 << 1;
inline constexpr int xkb_keymap_format_text_v1 = 1;
inline constexpr int xkb_state_mods_effective = 1 << 3;

// The library's calls, or null when it cannot be opened or lacks one;
// `missing` then names the library.
const Calls* calls(std::string& missing);
const KeyCalls* key_calls(std::string& missing);
// Null where libdecor is not installed: the windows then have no frame
// where the compositor draws none.
const DecorCalls* decor_calls();

}  // namespace skarvel::wayland
