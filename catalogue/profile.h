// Reading one value of one section of an INI ("profile") file, with the
// rules of the Windows profile reader that the catalogues were written for.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace skarvel {

// What the reader stores in the caller's buffer: at most capacity - 1 bytes,
// and count == value.size(). A missing file, section or key gives count 0.
struct ProfileValue {
    std::string value;
    std::size_t count = 0;
};

// Looks up `key` in `section` of the file at `file` (an ordinary Linux path,
// already resolved), with an empty default and a buffer of `capacity` bytes.
// Parsed files are cached by identity, size and modification time.
ProfileValue read_profile_string(const std::filesystem::path& file, std::string_view section,
                                 std::string_view key, std::size_t capacity);

// The same rules applied to the bytes of a file held in memory.
ProfileValue read_profile_string_from_bytes(std::string_view file_bytes, std::string_view section,
                                            std::string_view key, std::size_t capacity);

// Drops every cached file (tests and benchmarks use it).
void clear_profile_cache();
void set_profile_cache_enabled(bool enabled);

}  // namespace skarvel
