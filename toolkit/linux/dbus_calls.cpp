/*
 * Fills one table of function pointers from libdbus at run time and hands it out through calls().
 * The first call opens the library and looks up each symbol by name; later calls return the same
 * pointer without searching again. The table is given out whole or not at all, so a caller tests
 * that one pointer for null and can then use every entry unchecked.
 */
#include "toolkit/linux/dbus_calls.h"

#include <dlfcn.h>

#include <type_traits>

namespace skarvel::dbus {

namespace {

// Null also when a single symbol is absent: the table is then partly filled, but its address never
// leaves here.
const Calls* open_library() {
    // RTLD_NOW makes unresolved references fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving those of objects loaded afterwards.
    void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    // Static because its address is returned and must outlive this function.
    static Calls calls{};
    bool complete = true;
    // The cast takes its type from the member passed in, so the signature in Calls is what callers
    // get; dlsym cannot check it against the library.
    auto find = [&](auto& function, const char* symbol) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, symbol));
        if (!function) complete = false;
    };
    {
        find(calls.error_init, "dbus_error_init");
        find(calls.error_free, "dbus_error_free");
        find(calls.connection_open_private, "dbus_connection_open_private");
        find(calls.bus_register, "dbus_bus_register");
        find(calls.bus_get_unique_name, "dbus_bus_get_unique_name");
        find(calls.bus_add_match, "dbus_bus_add_match");
        find(calls.connection_close, "dbus_connection_close");
        find(calls.connection_unref, "dbus_connection_unref");
        find(calls.connection_set_exit_on_disconnect, "dbus_connection_set_exit_on_disconnect");
        find(calls.connection_get_unix_fd, "dbus_connection_get_unix_fd");
        find(calls.connection_get_is_connected, "dbus_connection_get_is_connected");
        find(calls.connection_read_write, "dbus_connection_read_write");
        find(calls.connection_pop_message, "dbus_connection_pop_message");
        find(calls.connection_send, "dbus_connection_send");
        find(calls.connection_flush, "dbus_connection_flush");
        find(calls.message_new_method_call, "dbus_message_new_method_call");
        find(calls.message_new_method_return, "dbus_message_new_method_return");
        find(calls.message_new_error, "dbus_message_new_error");
        find(calls.message_new_signal, "dbus_message_new_signal");
        find(calls.message_unref, "dbus_message_unref");
        find(calls.message_set_auto_start, "dbus_message_set_auto_start");
        find(calls.message_get_type, "dbus_message_get_type");
        find(calls.message_get_path, "dbus_message_get_path");
        find(calls.message_get_interface, "dbus_message_get_interface");
        find(calls.message_get_member, "dbus_message_get_member");
        find(calls.message_get_sender, "dbus_message_get_sender");
        find(calls.message_get_signature, "dbus_message_get_signature");
        find(calls.message_get_reply_serial, "dbus_message_get_reply_serial");
        find(calls.message_get_no_reply, "dbus_message_get_no_reply");
        find(calls.message_iter_init, "dbus_message_iter_init");
        find(calls.message_iter_init_append, "dbus_message_iter_init_append");
        find(calls.message_iter_append_basic, "dbus_message_iter_append_basic");
        find(calls.message_iter_open_container, "dbus_message_iter_open_container");
        find(calls.message_iter_close_container, "dbus_message_iter_close_container");
        find(calls.message_iter_get_arg_type, "dbus_message_iter_get_arg_type");
        find(calls.message_iter_get_basic, "dbus_message_iter_get_basic");
        find(calls.message_iter_next, "dbus_message_iter_next");
        find(calls.message_iter_recurse, "dbus_message_iter_recurse");
    }
    // Kept open for the life of the program, as the calls are.
    return complete ? &calls : nullptr;
}

}  // namespace

const Calls* calls() {
    // Set once, even if several threads arrive together. A null result is kept too, so a failed
    // opening is not tried again.
    static const Calls* loaded = open_library();
    return loaded;
}

}  // namespace skarvel::dbus
