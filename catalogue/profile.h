// Reading one value of one section of an INI ("profile") file, with the
// rules of the Windows profile reader that the catalogues were written for.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// What the reader sees in a file, line by line, by the rules its lookups
// follow: for the checker, which says where things stand and what the reader
// ignores. What a key's value finally is stays read_profile_string's answer.
struct ProfileLine {
    enum class Kind { blank, comment, section, key, ignored };
    Kind kind = Kind::blank;
    int number = 0;     // 1-based, as an editor counts lines
    std::string name;   // section or key name, trimmed
    std::string value;  // key lines: the value as written (trimmed, quotes kept)
    std::string text;   // the part of the line the reader looks at (before any NUL, trimmed)
    bool has_nul = false;
    bool lacks_bracket = false;  // section lines: "[name" without its ']'
};

struct ProfileReport {
    std::vector<ProfileLine> lines;
    bool utf8_mark = false;  // a UTF-8 byte-order mark, skipped
    bool utf16 = false;      // read as text; names and values here are UTF-8
};

ProfileReport describe_profile(std::string_view file_bytes);

// A section or key name as the reader compares it (blanks trimmed, the
// letters of Windows-1257 folded).
std::string fold_profile_name(std::string_view name);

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
