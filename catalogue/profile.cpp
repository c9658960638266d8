// The profile reader. Index:
//   text forms        byte-order marks, UTF-16 files, blanks
//   line rules        what each line of a profile file is
//   Profile           one file: its text, where its sections start, lookups
//   reading a file    regular files only, a size limit, never blocking
//   cache             parsed files by identity, size and modification time
#include "catalogue/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "catalogue/charset.h"

namespace skarvel {
namespace {

// ---- text forms ----------------------------------------------------------

// Blanks around names and values. 0x1A is the DOS end-of-file mark that old
// editors leave after the last line; taken as a blank it cannot end up inside
// the last value. Line breaks never reach these tests: they split lines.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// A name or value from a UTF-16 file in the bytes an 8-bit reader deals in:
// Windows-1257 when every character has a place there (so counts and cuts
// are those of the Windows reader on a Baltic system), else UTF-8, so that no
// character is lost or turned into '?' as the Windows reader would.
std::string narrow_from_wide(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char32_t cp = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = charset::decode_utf8(utf8, i, cp);
        const int byte = length == 0 ? -1 : charset::cp1257_byte(cp);
        if (byte < 0) return std::string(utf8);
        out += static_cast<char>(byte);
        i += length;
    }
    return out;
}

// Section and key names compare without regard to case, as the Windows
// reader compares them. The letters folded are those of Windows-1257 (ASCII
// and the Baltic letters), the code page the catalogues are written in.
std::string fold_name(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(charset::fold_cp1257(static_cast<unsigned char>(c)));
    return out;
}

bool equal_folded(std::string_view name, std::string_view folded) {
    if (name.size() != folded.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (charset::fold_cp1257(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(folded[i])) {
            return false;
        }
    }
    return true;
}

// ---- line rules ----------------------------------------------------------

// Walks the lines of a text. LF, CR and CRLF all end a line, so files saved
// on Windows, on Linux and on old Macs read alike (the Windows reader reads
// CR-only files as well as CRLF ones); a CR followed by LF is one line end.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}

    bool next(std::string_view& line, std::size_t& start) {
        if (pos_ >= text_.size()) return false;
        start = pos_;
        const std::size_t end = text_.find_first_of("\r\n", pos_);
        if (end == std::string_view::npos) {
            line = text_.substr(pos_);
            pos_ = text_.size();
            return true;
        }
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The part of a line the reader looks at: up to a NUL byte, trimmed. The
// Windows reader hands every name and value on as a C string, so nothing
// after a NUL could ever reach a caller; we drop the rest of the line at the
// NUL (the line, not just the field, so that a NUL cannot leave a value's
// closing quote or trailing blanks behind).
std::string_view visible_part(std::string_view line) {
    const std::size_t nul = line.find('\0');
    if (nul != std::string_view::npos) line = line.substr(0, nul);
    return trim(line);
}

// A section line starts (after blanks) with '['. The name is what lies
// between '[' and the first ']', trimmed; anything after that ']' is ignored,
// so "[file1] ; first entry" is section "file1". A line whose ']' is missing
// still opens a section, named by the rest of the line (trimmed): the Windows
// reader reads "[Delta   " as section "Delta", and a bracket lost in editing
// must not move an entry's keys into the section before it.
std::optional<std::string_view> section_name(std::string_view visible) {
    if (visible.empty() || visible.front() != '[') return std::nullopt;
    const std::size_t close = visible.find(']');
    if (close == std::string_view::npos) return trim(visible.substr(1));
    return trim(visible.substr(1, close - 1));
}

struct KeyLine {
    std::string_view name;
    std::string_view value;
};

// A key line is "name = value": the name is what stands before the first
// '=', the value what follows it, both trimmed (so '=' may stand in a value
// but never in a name). Lines without '=' are no keys: the Windows reader
// does not list them as keys and never finds a value in them. A line whose
// first visible character is ';' is a comment, whatever it holds.
std::optional<KeyLine> key_line(std::string_view visible) {
    if (visible.empty() || visible.front() == ';') return std::nullopt;
    const std::size_t equals = visible.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return KeyLine{trim(visible.substr(0, equals)), trim(visible.substr(equals + 1))};
}

// A value enclosed in a matching pair of double or single quotes is given
// without them (the Windows reader's documented rule), blanks inside the
// quotes kept. A lone quote, or quotes that do not match, stay as they are.
std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// ---- Profile -------------------------------------------------------------

// File bytes held without the zero-filling a std::string would do first:
// for a file of a hundred megabytes that alone would cost as much as the read.
struct Bytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;

    static Bytes copy_of(std::string_view text) {
        Bytes bytes{std::make_unique_for_overwrite<char[]>(text.size()), text.size()};
        std::copy(text.begin(), text.end(), bytes.data.get());
        return bytes;
    }
    std::string_view view() const { return {data.get(), size}; }
};

// One file's text. A file read for one lookup is scanned only as far as the
// answer. A file kept in the cache learns as lookups go: where each section
// starts (the file is scanned at most once for section lines) and, the first
// time a section is asked for, where each of its keys' values stands.
class Profile {
public:
    // `keep_index`: remember what a lookup passes on the way, for a file that
    // will be asked again.
    Profile(Bytes bytes, bool keep_index) : raw_(std::move(bytes)), keep_index_(keep_index) {
        text_ = raw_.view();
        // The Windows reader does not know the UTF-8 mark and would lose the
        // first section of such a file to it; editors on Linux often write
        // one, so it is skipped.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            text_.remove_prefix(3);
        } else if (text_.substr(0, 2) == "\xFF\xFE" || text_.substr(0, 2) == "\xFE\xFF") {
            // UTF-16 files with a mark are text to the Windows reader too.
            const bool little_endian = text_[0] == '\xFF';
            converted_ = charset::utf16_to_utf8(text_.substr(2), little_endian);
            raw_ = {};
            text_ = converted_;
            wide_ = true;
        }
    }

    std::size_t size_in_memory() const { return raw_.size + converted_.size(); }

    ProfileValue lookup(std::string_view section, std::string_view key, std::size_t capacity) const {
        if (capacity == 0) return {};
        const std::string wanted_section = fold_name(trim(section));
        const std::string wanted_key = fold_name(trim(key));
        std::optional<std::string_view> found;
        if (keep_index_) {
            found = indexed_value(wanted_section, wanted_key);
        } else if (const std::size_t body = find_section(wanted_section); body != std::string_view::npos) {
            for_each_key(body, [&](std::string_view name, std::string_view value) {
                if (!name_matches(name, wanted_key)) return true;
                found = value;
                return false;
            });
        }
        if (!found) return {};
        std::string value(unquote(*found));
        if (wide_) value = narrow_from_wide(value);
        // The caller's buffer holds capacity - 1 bytes and the terminator; a
        // longer value is cut there and the count is what was stored.
        if (value.size() > capacity - 1) value.resize(capacity - 1);
        const std::size_t count = value.size();
        return {std::move(value), count};
    }

private:
    struct Section {
        std::size_t body = 0;
        bool keys_known = false;
        std::unordered_map<std::string, std::string_view> values;  // by folded key name
    };

    bool name_matches(std::string_view name, std::string_view folded) const {
        if (!wide_) return equal_folded(name, folded);
        return equal_folded(narrow_from_wide(name), folded);
    }

    std::string folded_key(std::string_view name) const {
        return fold_name(wide_ ? std::string_view(narrow_from_wide(name)) : name);
    }

    // Calls visit(name, value) for each key line of the section whose body
    // starts at `body`, in file order, until visit returns false. The section
    // ends where the next section line starts.
    template <typename Visit>
    void for_each_key(std::size_t body, Visit visit) const {
        Lines lines(text_.substr(body));
        std::string_view line;
        std::size_t start = 0;
        while (lines.next(line, start)) {
            const std::string_view visible = visible_part(line);
            if (section_name(visible)) return;
            const auto entry = key_line(visible);
            if (entry && !visit(entry->name, entry->value)) return;
        }
    }

    // Where the body of the first section of that name starts, or npos.
    // Keys before the first section line belong to no section and are never
    // found. A section name that comes again is the same section only in its
    // first place: the Windows reader searches the first one and stops there,
    // so the keys of a repeated section are never found.
    std::size_t find_section(const std::string& folded) const {
        if (const auto known = sections_.find(folded); known != sections_.end()) return known->second.body;
        Lines lines(text_.substr(scanned_to_));
        std::string_view line;
        std::size_t start = 0;
        while (lines.next(line, start)) {
            const auto name = section_name(visible_part(line));
            if (!name) continue;
            const std::size_t body = scanned_to_ + start + line.size();
            if (!keep_index_) {
                if (wide_ ? folded_key(*name) == folded : equal_folded(*name, folded)) return body;
                continue;
            }
            auto [it, inserted] = sections_.try_emplace(folded_key(*name), Section{body, false, {}});
            if (inserted && it->first == folded) {
                scanned_to_ = body;
                return body;
            }
        }
        if (keep_index_) scanned_to_ = text_.size();
        return std::string_view::npos;
    }

    std::optional<std::string_view> indexed_value(const std::string& section, const std::string& key) const {
        std::lock_guard lock(mutex_);
        if (find_section(section) == std::string_view::npos) return std::nullopt;
        Section& known = sections_.find(section)->second;
        if (!known.keys_known) {
            // The first line with a key wins; later ones are never seen.
            for_each_key(known.body, [&](std::string_view name, std::string_view value) {
                known.values.try_emplace(folded_key(name), value);
                return true;
            });
            known.keys_known = true;
        }
        const auto value = known.values.find(key);
        if (value == known.values.end()) return std::nullopt;
        return value->second;
    }

    Bytes raw_;
    std::string converted_;
    std::string_view text_;
    bool wide_ = false;
    const bool keep_index_;
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, Section> sections_;
    mutable std::size_t scanned_to_ = 0;
};

// ---- reading a file ------------------------------------------------------

// A catalogue file is a few kilobytes. A file past this size is no catalogue:
// it reads as a file that cannot be read (count 0) instead of being taken
// into memory whole. Files of a hundred megabytes are still read.
constexpr std::uint64_t kLargestFile = 512ull << 20;

struct FileId {
    dev_t device;
    ino_t inode;
    off_t size;
    std::int64_t mtime_ns;
    bool operator<(const FileId& o) const {
        return std::tie(device, inode, size, mtime_ns) < std::tie(o.device, o.inode, o.size, o.mtime_ns);
    }
};

std::int64_t mtime_ns(const struct stat& st) {
    return std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

FileId file_id(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, mtime_ns(st)}; }

// Only regular files are read. A fifo is opened without waiting for a writer
// (O_NONBLOCK) and then refused, like a directory or a device: none of them
// is a profile file, and reading one could block or never end.
std::optional<Bytes> read_regular_file(const std::filesystem::path& file, struct stat& st) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<Bytes> result;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) <= kLargestFile) {
        // One byte more than the size, to see the end of the file in one read.
        std::size_t room = static_cast<std::size_t>(st.st_size) + 1;
        Bytes bytes{std::make_unique_for_overwrite<char[]>(room), 0};
        bool failed = false;
        for (;;) {
            if (bytes.size == room) {
                // The file grew while it was read; stop at the size limit.
                if (room > kLargestFile) {
                    failed = true;
                    break;
                }
                room = std::min<std::size_t>(room * 2, kLargestFile + 1);
                auto larger = std::make_unique_for_overwrite<char[]>(room);
                std::copy(bytes.data.get(), bytes.data.get() + bytes.size, larger.get());
                bytes.data = std::move(larger);
            }
            const ssize_t got = ::read(fd, bytes.data.get() + bytes.size, room - bytes.size);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0) break;
            bytes.size += static_cast<std::size_t>(got);
        }
        if (!failed) result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

// ---- cache ---------------------------------------------------------------

// Parsed files are kept by identity (device, inode), size and modification
// time in nanoseconds: a file that changed in any of these is read afresh.
// A file modified in the last two seconds is not kept, because file systems
// stamp times with a coarse clock: two writes within one tick of it can leave
// the same size and time behind, and the second must not be missed.
constexpr std::int64_t kSettleNs = 2'000'000'000;
constexpr std::size_t kMaxCachedFiles = 32;
constexpr std::size_t kMaxCachedBytes = 64u << 20;

class ProfileCache {
public:
    std::shared_ptr<const Profile> find(const FileId& id) {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(id);
        if (it == entries_.end()) return nullptr;
        it->second.last_use = ++clock_;
        return it->second.profile;
    }

    void store(const FileId& id, std::shared_ptr<const Profile> profile) {
        const std::size_t size = profile->size_in_memory();
        if (size > kMaxCachedBytes) return;
        std::lock_guard lock(mutex_);
        auto [it, inserted] = entries_.try_emplace(id, Entry{profile, ++clock_});
        if (!inserted) return;
        bytes_ += size;
        // Evict the least recently used files beyond the limits.
        while (entries_.size() > kMaxCachedFiles || bytes_ > kMaxCachedBytes) {
            auto oldest = entries_.begin();
            for (auto e = entries_.begin(); e != entries_.end(); ++e) {
                if (e->second.last_use < oldest->second.last_use) oldest = e;
            }
            bytes_ -= oldest->second.profile->size_in_memory();
            entries_.erase(oldest);
        }
    }

    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
        bytes_ = 0;
    }

private:
    struct Entry {
        std::shared_ptr<const Profile> profile;
        std::uint64_t last_use = 0;
    };
    std::mutex mutex_;
    std::map<FileId, Entry> entries_;
    std::size_t bytes_ = 0;
    std::uint64_t clock_ = 0;
};

ProfileCache& cache() {
    static ProfileCache instance;
    return instance;
}

std::atomic<bool> cache_enabled{true};

bool settled(const struct stat& st) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t now_ns = std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    return mtime_ns(st) <= now_ns - kSettleNs;
}

}  // namespace

ProfileValue read_profile_string_from_bytes(std::string_view file_bytes, std::string_view section,
                                            std::string_view key, std::size_t capacity) {
    return Profile(Bytes::copy_of(file_bytes), false).lookup(section, key, capacity);
}

ProfileValue read_profile_string(const std::filesystem::path& file, std::string_view section,
                                 std::string_view key, std::size_t capacity) {
    const bool use_cache = cache_enabled.load(std::memory_order_relaxed);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (use_cache) {
        if (const auto profile = cache().find(file_id(st))) return profile->lookup(section, key, capacity);
    }
    auto bytes = read_regular_file(file, st);
    if (!bytes) return {};
    // `st` now describes the file as it was opened, before it was read: if it
    // changes while being read, the next lookup sees a new identity.
    const bool keep = use_cache && settled(st) && bytes->size <= kMaxCachedBytes;
    auto profile = std::make_shared<const Profile>(std::move(*bytes), keep);
    if (keep) cache().store(file_id(st), profile);
    return profile->lookup(section, key, capacity);
}

void clear_profile_cache() { cache().clear(); }

void set_profile_cache_enabled(bool enabled) {
    cache_enabled.store(enabled, std::memory_order_relaxed);
    if (!enabled) cache().clear();
}

}  // namespace skarvel
