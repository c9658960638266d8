// The calls of the D-Bus library (libdbus-1.so.3) the accessibility bridge
// makes, opened when the program starts on a desktop with a session bus, not
// linked: the program runs where there is none, and pays nothing there.
// Declared here from the library's stable C interface (its ABI has not
// changed since 1.0), so that building needs no development package.
#pragma once

#include <cstdint>

namespace skarvel::dbus {

using Bool = std::uint32_t;
struct Connection;
struct Message;

struct Error {
    const char* name = nullptr;
    const char* message = nullptr;
    unsigned int flags = 0;
    void* padding = nullptr;
};

// Iterators are filled in by the library; this is larger than its own.
struct alignas(8) Iter {
    unsigned char opaque[128];
};

// Type codes, as in a signature.
inline constexpr int type_invalid = 0;
inline constexpr int type_boolean = 'b';
inline constexpr int type_int16 = 'n';
inline constexpr int type_int32 = 'i';
inline constexpr int type_uint32 = 'u';
inline constexpr int type_double = 'd';
inline constexpr int type_string = 's';
inline constexpr int type_object_path = 'o';
inline constexpr int type_array = 'a';
inline constexpr int type_variant = 'v';
inline constexpr int type_struct = 'r';
inline constexpr int type_dict_entry = 'e';

inline constexpr int message_method_call = 1;
inline constexpr int message_method_return = 2;
inline constexpr int message_error = 3;
inline constexpr int message_signal = 4;

struct Calls {
    void (*error_init)(Error*);
    void (*error_free)(Error*);
    Connection* (*connection_open_private)(const char* address, Error*);
    Bool (*bus_register)(Connection*, Error*);
    const char* (*bus_get_unique_name)(Connection*);
    void (*bus_add_match)(Connection*, const char* rule, Error*);
    void (*connection_close)(Connection*);
    void (*connection_unref)(Connection*);
    void (*connection_set_exit_on_disconnect)(Connection*, Bool);
    Bool (*connection_get_unix_fd)(Connection*, int*);
    Bool (*connection_get_is_connected)(Connection*);
    Bool (*connection_read_write)(Connection*, int timeout_ms);
    Message* (*connection_pop_message)(Connection*);
    Bool (*connection_send)(Connection*, Message*, std::uint32_t* serial);
    void (*connection_flush)(Connection*);
    Message* (*message_new_method_call)(const char* destination, const char* path, const char* interface,
                                        const char* method);
    Message* (*message_new_method_return)(Message*);
    Message* (*message_new_error)(Message*, const char* name, const char* text);
    Message* (*message_new_signal)(const char* path, const char* interface, const char* name);
    void (*message_unref)(Message*);
    void (*message_set_auto_start)(Message*, Bool);
    int (*message_get_type)(Message*);
    const char* (*message_get_path)(Message*);
    const char* (*message_get_interface)(Message*);
    const char* (*message_get_member)(Message*);
    const char* (*message_get_sender)(Message*);
    const char* (*message_get_signature)(Message*);
    std::uint32_t (*message_get_reply_serial)(Message*);
    Bool (*message_get_no_reply)(Message*);
    Bool (*message_iter_init)(Message*, Iter*);
    void (*message_iter_init_append)(Message*, Iter*);
    Bool (*message_iter_append_basic)(Iter*, int type, const void* value);
    Bool (*message_iter_open_container)(Iter*, int type, const char* signature, Iter* sub);
    Bool (*message_iter_close_container)(Iter*, Iter* sub);
    int (*message_iter_get_arg_type)(Iter*);
    void (*message_iter_get_basic)(Iter*, void* value);
    Bool (*message_iter_next)(Iter*);
    void (*message_iter_recurse)(Iter*, Iter* sub);
};

// The library's calls, or null when it cannot be opened (then nothing is
// printed: a desktop without D-Bus simply has no accessibility bridge).
const Calls* calls();

}  // namespace skarvel::dbus
