/*
 * Looks up C functions in three shared libraries at run time and hands them out as tables of
 * function pointers. The first call of calls, key_calls or decor_calls runs its loader, which has
 * open_library fill a static table through a lambda that pairs fields with symbol names. The
 * outcome is kept, so later calls neither open nor search anything. The three tables load
 * independently: without libdecor, the other two can still be had.
 */
#include "toolkit/wayland/calls.h"

#include <dlfcn.h>

#include <type_traits>

namespace skarvel::wayland {

namespace {

// Fills `table` from the library; false when it is not there or lacks a call.
template <class Table, class Fill>
bool open_library(const char* soname, Table& table, Fill fill) {
    // RTLD_NOW makes a library whose own functions cannot be resolved fail here rather than at
    // some later call. RTLD_LOCAL keeps its symbols from resolving references in libraries loaded
    // afterwards.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    bool complete = true;
    auto find = [&](auto& function, const char* symbol) {
        // dlsym returns a plain void*, so the cast takes its type from the field. Nothing checks
        // that type against the library: a declaration in calls.h that differs from the C function
        // still loads, and goes wrong only when called.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, symbol));
        // The search goes on after a miss, and no later hit sets this back to true.
        if (!function) complete = false;
    };
    fill(table, find);
    // Kept open for the life of the program, as the calls are.
    return complete;
}

const Calls* load_calls() {
    static Calls calls{};
    // A field added to the struct needs its own find line here. Without one it stays null while
    // complete is still true.
    const bool complete = open_library("libwayland-client.so.0", calls, [](Calls& c, auto& find) {
        find(c.display_connect, "wl_display_connect");
        find(c.display_disconnect, "wl_display_disconnect");
        find(c.display_get_fd, "wl_display_get_fd");
        find(c.display_dispatch, "wl_display_dispatch");
        find(c.display_dispatch_pending, "wl_display_dispatch_pending");
        find(c.display_roundtrip, "wl_display_roundtrip");
        find(c.display_flush, "wl_display_flush");
        find(c.display_prepare_read, "wl_display_prepare_read");
        find(c.display_read_events, "wl_display_read_events");
        find(c.display_cancel_read, "wl_display_cancel_read");
        find(c.display_get_error, "wl_display_get_error");
        find(c.proxy_marshal, "wl_proxy_marshal");
        find(c.proxy_marshal_constructor, "wl_proxy_marshal_constructor");
        find(c.proxy_marshal_constructor_versioned, "wl_proxy_marshal_constructor_versioned");
        find(c.proxy_add_listener, "wl_proxy_add_listener");
        find(c.proxy_destroy, "wl_proxy_destroy");
    });
    // After a miss the table may be half filled, so null is returned in place of its address.
    return complete ? &calls : nullptr;
}

const KeyCalls* load_key_calls() {
    static KeyCalls calls{};
    const bool complete = open_library("libxkbcommon.so.0", calls, [](KeyCalls& c, auto& find) {
        find(c.context_new, "xkb_context_new");
        find(c.context_unref, "xkb_context_unref");
        find(c.keymap_new_from_string, "xkb_keymap_new_from_string");
        find(c.keymap_unref, "xkb_keymap_unref");
        find(c.state_new, "xkb_state_new");
        find(c.state_unref, "xkb_state_unref");
        find(c.state_update_mask, "xkb_state_update_mask");
        find(c.state_key_get_layout, "xkb_state_key_get_layout");
        find(c.keymap_key_get_syms_by_level, "xkb_keymap_key_get_syms_by_level");
        find(c.keysym_get_name, "xkb_keysym_get_name");
        find(c.state_mod_name_is_active, "xkb_state_mod_name_is_active");
    });
    return complete ? &calls : nullptr;
}

const DecorCalls* load_decor_calls() {
    static DecorCalls calls{};
    const bool complete = open_library("libdecor-0.so.0", calls, [](DecorCalls& c, auto& find) {
        find(c.create, "libdecor_new");
        find(c.unref, "libdecor_unref");
        find(c.decorate, "libdecor_decorate");
        find(c.frame_unref, "libdecor_frame_unref");
        find(c.frame_set_parent, "libdecor_frame_set_parent");
        find(c.frame_set_title, "libdecor_frame_set_title");
        find(c.frame_set_app_id, "libdecor_frame_set_app_id");
        find(c.frame_unset_capabilities, "libdecor_frame_unset_capabilities");
        find(c.frame_set_min_content_size, "libdecor_frame_set_min_content_size");
        find(c.frame_set_max_content_size, "libdecor_frame_set_max_content_size");
        find(c.frame_map, "libdecor_frame_map");
        find(c.frame_commit, "libdecor_frame_commit");
        find(c.state_new, "libdecor_state_new");
        find(c.state_free, "libdecor_state_free");
    });
    return complete ? &calls : nullptr;
}

}  // namespace

const DecorCalls* decor_calls() {
    static const DecorCalls* loaded = load_decor_calls();
    return loaded;
}

const Calls* calls(std::string& missing) {
    // A failure is remembered too: a library installed while the program runs is not noticed until
    // the next start.
    static const Calls* loaded = load_calls();
    // Written on every failing call, not just the first; on success the caller's string is left as
    // it was.
    if (!loaded) missing = "libwayland-client.so.0";
    return loaded;
}

const KeyCalls* key_calls(std::string& missing) {
    static const KeyCalls* loaded = load_key_calls();
    if (!loaded) missing = "libxkbcommon.so.0";
    return loaded;
}

}  // namespace skarvel::wayland
