// skarvel-tool lookup FILE SECTION KEY CAPACITY: shows a collection's author
// exactly what the program stores for one key, byte for byte.
#include <cstdio>
#include <string>
#include <string_view>

#include "catalogue/native/native_files.h"
#include "catalogue/profile.h"
#include "tools/commands.h"

namespace skarvel::tool {
namespace {

constexpr std::size_t kLargestCapacity = 65536;

int usage() {
    std::fputs("usage: skarvel-tool lookup FILE SECTION KEY CAPACITY  (CAPACITY: 1 to 65536)\n", stderr);
    return 2;
}

// Digits only: a sign, blanks or a trailing unit would make the capacity a
// guess, and the whole point of the command is to show what a given capacity
// stores.
bool parse_capacity(std::string_view text, std::size_t& capacity) {
    if (text.empty() || text.size() > 6) return false;
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    if (value < 1 || value > kLargestCapacity) return false;
    capacity = value;
    return true;
}

// C escapes, so that blanks, control bytes and the code page's upper half
// are all visible on a terminal whatever its character set.
std::string escaped(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (b < 0x20 || b >= 0x7f) {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

int lookup(int argc, char** argv) {
    std::size_t capacity = 0;
    if (argc != 4 || !parse_capacity(argv[3], capacity)) return usage();
    // FILE is a path as given, not a catalogue name: no resolving. On
    // Windows its bytes are UTF-8 and made a wide path, not read through the
    // ANSI code page.
    const ProfileValue found = read_profile_string(native::path_from_bytes(argv[0]), argv[1], argv[2], capacity);
    const std::string line = std::to_string(found.count) + "\t" + escaped(found.value) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace skarvel::tool
