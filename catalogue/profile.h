// Reading one value of one section of an INI ("profile") file, with the
// rules of the Windows profile reader that the catalogues were written for.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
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
// Parsed files are cached by identity, size, modification and change time,
// mode and owner; a file changed in the last two seconds is read every time.
ProfileValue read_profile_string(const std::filesystem::path& file, std::string_view section,
                                 std::string_view key, std::size_t capacity);

// One user action (a click, a key) sees each file as it was at its first
// lookup: while a snapshot is open on a thread, a file looked up again is
// neither looked at nor read again, however it changed meanwhile. A file
// being written (which the cache does not keep) is then read once per
// action, not at every lookup, and one action never mixes two states of a
// file. Snapshots nest: the outermost one decides.
class ProfileSnapshot {
public:
    ProfileSnapshot();
    ~ProfileSnapshot();
    ProfileSnapshot(const ProfileSnapshot&) = delete;
    ProfileSnapshot& operator=(const ProfileSnapshot&) = delete;

private:
    bool outermost_;
};

// The same rules applied to the bytes of a file held in memory.
ProfileValue read_profile_string_from_bytes(std::string_view file_bytes, std::string_view section,
                                            std::string_view key, std::size_t capacity);

// Drops every cached file (tests and benchmarks use it).
void clear_profile_cache();
void set_profile_cache_enabled(bool enabled);

// How long after its last change a file is first kept (two seconds unless
// set). Tests set it to zero to see the cache at work on files they have just
// written; the reset puts the usual time back.
void set_profile_settle_time(std::chrono::nanoseconds settle);
void reset_profile_settle_time();

// How many times a file has been read whole so far (tests and benchmarks
// count reads with it).
std::uint64_t profile_files_read();

}  // namespace skarvel
