// The profile reader. Index:
//   text forms        byte-order marks, UTF-16 files, blanks
//   line rules        what each line of a profile file is
//   Profile           one file: its text, an index of its names, lookups
//   reading a file    regular files only, a size limit, never blocking
//   cache             parsed files by identity, size, times, mode and owner
#include "catalogue/profile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "catalogue/charset.h"
#include "catalogue/native/native_files.h"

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

// The text a file's bytes hold. The Windows reader does not know the UTF-8
// mark and would lose the first section of such a file to it; editors on
// Linux often write one, so it is skipped. UTF-16 files with a mark are text
// to the Windows reader too: they are read as UTF-8, made in `converted`.
struct TextForm {
    std::string_view text;
    bool utf8_mark = false;
    bool utf16 = false;
};

TextForm text_form(std::string_view bytes, std::string& converted) {
    TextForm form{bytes};
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        form.text.remove_prefix(3);
        form.utf8_mark = true;
    } else if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        converted = charset::utf16_to_utf8(bytes.substr(2), bytes[0] == '\xFF');
        form.text = converted;
        form.utf16 = true;
    }
    return form;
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
        const std::size_t end = std::min(next_of('\n', next_lf_), next_of('\r', next_cr_));
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (end < text_.size() && text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        return true;
    }

private:
    // Where the next `c` at or after the current line stands (the text's
    // size when there is none). Each kind of line end is searched with
    // memchr and remembered until passed, so that a file of one kind is not
    // searched through for the other at every line.
    std::size_t next_of(char c, std::size_t& at) {
        if (at == std::string_view::npos || at < pos_) {
            const void* found = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
            at = found ? std::size_t(static_cast<const char*>(found) - text_.data()) : text_.size();
        }
        return at;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t next_lf_ = std::string_view::npos;
    std::size_t next_cr_ = std::string_view::npos;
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

    static Bytes of_size(std::size_t size) { return {std::unique_ptr<char[]>(new char[size]), 0}; }
    static Bytes copy_of(std::string_view text) {
        Bytes bytes = of_size(text.size());
        std::copy(text.begin(), text.end(), bytes.data.get());
        bytes.size = text.size();
        return bytes;
    }
    std::string_view view() const { return {data.get(), size}; }
};

// Where the first line of each name stands in a stretch of text: a hash of
// the folded name and the line's offset, eight bytes a name, so that the index
// of a file of hundreds of megabytes costs little beside the file itself.
// Names are compared in the text itself; a hash is only a shortcut.
class NameTable {
public:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

    std::size_t size() const { return count_; }
    std::size_t bytes() const { return slots_.capacity() * sizeof(Slot); }

    // The offset stored for the name, or npos. `same(offset)` tells whether
    // the line at that offset holds the name.
    template <typename Same>
    std::size_t find(std::uint32_t hash, Same same) const {
        if (slots_.empty()) return std::string_view::npos;
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            const Slot& slot = slots_[i];
            if (slot.offset == kEmpty) return std::string_view::npos;
            if (slot.hash == hash && same(slot.offset)) return slot.offset;
        }
    }

    // Adds the name's line unless the name is already there (its first line wins).
    template <typename Same>
    void add(std::uint32_t hash, std::uint32_t offset, Same same) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            Slot& slot = slots_[i];
            if (slot.offset == kEmpty) {
                slot = {hash, offset};
                ++count_;
                return;
            }
            if (slot.hash == hash && same(slot.offset)) return;
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t offset = kEmpty;
    };
    std::size_t mask() const { return slots_.size() - 1; }
    void grow() {
        std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.offset == kEmpty) continue;
            std::size_t i = slot.hash & mask();
            while (slots_[i].offset != kEmpty) i = (i + 1) & mask();
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// A hostile file can hold millions of distinct names; the index keeps the
// first this many of a stretch and finds the rest by scanning (each name
// asked for is then remembered), so its memory stays bounded.
constexpr std::size_t kMaxIndexedNames = 1u << 16;
constexpr std::size_t kMaxRememberedNames = 1024;

// The names of one stretch of text: the indexed ones, where indexing stopped,
// and the answers for names asked beyond that point.
struct Directory {
    NameTable names;
    std::size_t indexed_to = 0;  // npos: every name of the stretch is indexed
    std::unordered_map<std::string, std::size_t> beyond;
    // Where indexing goes on when a name is asked that is not indexed yet;
    // npos: indexing has ended (at indexed_to, or at the stretch's end).
    std::size_t scanned_to = std::string_view::npos;
    // Keys: the section ends at a section line (not at the end of the text).
    bool closed = false;
};

std::uint32_t folded_hash(std::string_view name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : name) {
        hash ^= charset::fold_cp1257(static_cast<unsigned char>(c));
        hash *= 16777619u;
    }
    return hash;
}

// One file's text. A file read for one lookup is scanned only as far as the
// answer. A file asked again (kept in the cache, or looked up again in one
// action) is indexed as far as lookups have scanned it: where each section
// starts, each line once, the first time a lookup passes it; the first
// time a section is asked for, where each of its keys stands. Lookups then
// read only the lines they need, and a file read again at every action
// because it is being written costs its read and the lines up to the
// sections asked for, not an index of the whole file.
class Profile {
public:
    // `keep_index`: index the file, as it will be asked again. `complete`:
    // the bytes are the whole file, not only its first lines.
    Profile(Bytes bytes, bool keep_index, bool complete = true)
        : raw_(std::move(bytes)), keep_index_(keep_index), complete_(complete) {
        const TextForm form = text_form(raw_.view(), converted_);
        text_ = form.text;
        if (form.utf16) {
            raw_ = {};
            wide_ = true;
        }
        if (keep_index_) {
            sections_.indexed_to = std::string_view::npos;
            sections_.scanned_to = 0;
        }
    }

    std::size_t size_in_memory() const { return raw_.size + converted_.size() + sections_.names.bytes(); }
    std::string_view bytes() const { return raw_.view(); }

    // `settled`, when given, says whether the answer is the whole file's:
    // always for a complete file; for the first lines of one, when the value
    // was found there or its section ended there.
    ProfileValue lookup(std::string_view section, std::string_view key, std::size_t capacity,
                        bool* settled = nullptr) const {
        if (settled) *settled = true;
        if (capacity == 0) return {};
        const std::string wanted_section = fold_name(trim(section));
        const std::string wanted_key = fold_name(trim(key));
        std::optional<std::string_view> found;
        if (keep_index_) {
            bool closed = false;
            found = indexed_value(wanted_section, wanted_key, closed);
            if (settled) *settled = complete_ || found || closed;
        } else if (const std::size_t body = find_section(wanted_section, 0); body != std::string_view::npos) {
            found = find_key(body, wanted_key);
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
    bool name_matches(std::string_view name, std::string_view folded) const {
        if (!wide_) return equal_folded(name, folded);
        return equal_folded(narrow_from_wide(name), folded);
    }

    bool same_name(std::string_view a, std::string_view b) const {
        if (!wide_) return equal_folded(a, fold_name(b));
        return equal_folded(narrow_from_wide(a), fold_name(narrow_from_wide(b)));
    }

    std::uint32_t name_hash(std::string_view name) const {
        return wide_ ? folded_hash(narrow_from_wide(name)) : folded_hash(name);
    }

    std::string_view line_at(std::size_t start) const {
        const std::size_t end = text_.find_first_of("\r\n", start);
        return text_.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    }

    // The name of the section line, or of the key line, starting at `start`.
    std::string_view section_at(std::size_t start) const { return *section_name(visible_part(line_at(start))); }
    std::string_view key_at(std::size_t start) const { return key_line(visible_part(line_at(start)))->name; }
    std::size_t body_at(std::size_t start) const { return start + line_at(start).size(); }

    // Calls visit(line start, name) for each section line from `from` on,
    // until visit returns false.
    template <typename Visit>
    void for_each_section(std::size_t from, Visit visit) const {
        Lines lines(text_.substr(from));
        std::string_view line;
        std::size_t start = 0;
        while (lines.next(line, start)) {
            // Most lines are no section lines; the test is cheap.
            const std::size_t first = line.find_first_not_of(" \t\v\f\x1a");
            if (first == std::string_view::npos || line[first] != '[') continue;
            const auto name = section_name(visible_part(line));
            if (name && !visit(from + start, *name)) return;
        }
    }

    // Calls visit(line start, name, value) for each key line of the section
    // whose body starts at `body`, in file order, until visit returns false.
    // The section ends where the next section line starts: true when it did
    // (rather than at the end of the text).
    template <typename Visit>
    bool for_each_key(std::size_t body, Visit visit) const {
        Lines lines(text_.substr(body));
        std::string_view line;
        std::size_t start = 0;
        while (lines.next(line, start)) {
            const std::string_view visible = visible_part(line);
            if (section_name(visible)) return true;
            const auto entry = key_line(visible);
            if (entry && !visit(body + start, entry->name, entry->value)) return false;
        }
        return false;
    }

    // Sections are names in the whole text, keys names in one section's body.
    enum class Kind { section, key };

    std::string_view name_at(Kind kind, std::size_t start) const {
        return kind == Kind::section ? section_at(start) : key_at(start);
    }

    // Calls visit(line start, name) for each name of that kind from `from` on.
    template <typename Visit>
    void for_each_name(Kind kind, std::size_t from, Visit visit) const {
        if (kind == Kind::section) return for_each_section(from, visit);
        for_each_key(from, [&](std::size_t start, std::string_view name, std::string_view) {
            return visit(start, name);
        });
    }

    // Whether the section whose body starts at `body` ends at a section line.
    bool closed_at(std::size_t body) const {
        return for_each_key(body, [](std::size_t, std::string_view, std::string_view) { return true; });
    }

    // Where the first line of that name from `from` on starts, or npos. Keys
    // before the first section line belong to no section and are never
    // found. A name that comes again counts only in its first place: the
    // Windows reader searches the first section of a name and stops there,
    // so the keys of a repeated section are never found, nor a repeated key.
    std::size_t first_line(Kind kind, std::size_t from, const std::string& folded) const {
        std::size_t found = std::string_view::npos;
        for_each_name(kind, from, [&](std::size_t start, std::string_view name) {
            if (!name_matches(name, folded)) return true;
            found = start;
            return false;
        });
        return found;
    }

    std::size_t find_section(const std::string& folded, std::size_t from) const {
        const std::size_t line = first_line(Kind::section, from, folded);
        return line == std::string_view::npos ? line : body_at(line);
    }

    // The value of the first line with that key in the section whose body
    // starts at `body`.
    std::optional<std::string_view> find_key(std::size_t body, const std::string& folded) const {
        std::optional<std::string_view> found;
        for_each_key(body, [&](std::size_t, std::string_view name, std::string_view value) {
            if (!name_matches(name, folded)) return true;
            found = value;
            return false;
        });
        return found;
    }

    Directory index(Kind kind, std::size_t from) const {
        Directory dir;
        dir.indexed_to = std::string_view::npos;
        for_each_name(kind, from, [&](std::size_t start, std::string_view name) {
            const auto same = [&](std::uint32_t other) { return same_name(name_at(kind, other), name); };
            const std::uint32_t hash = name_hash(name);
            if (dir.names.size() == kMaxIndexedNames && dir.names.find(hash, same) == std::string_view::npos) {
                dir.indexed_to = start;
                return false;
            }
            dir.names.add(hash, static_cast<std::uint32_t>(start), same);
            return true;
        });
        return dir;
    }

    // Indexes the sections from where the last scan stopped until the
    // section `folded` (its line, or npos when the text ends first). The
    // names met on the way are indexed as a whole index would have them: in
    // order, the first line of a name kept.
    std::size_t index_sections_until(const std::string& folded) const {
        Directory& dir = sections_;
        std::size_t found = std::string_view::npos;
        const std::size_t from = dir.scanned_to;
        dir.scanned_to = std::string_view::npos;
        for_each_section(from, [&](std::size_t start, std::string_view name) {
            const auto same = [&](std::uint32_t other) { return same_name(section_at(other), name); };
            const std::uint32_t hash = name_hash(name);
            if (dir.names.size() == kMaxIndexedNames && dir.names.find(hash, same) == std::string_view::npos) {
                dir.indexed_to = start;
                return false;
            }
            dir.names.add(hash, static_cast<std::uint32_t>(start), same);
            if (!name_matches(name, folded)) return true;
            found = start;
            dir.scanned_to = body_at(start);
            return false;
        });
        return found;
    }

    // The line of the name in the directory's stretch, or npos; names past
    // where indexing stopped are scanned for once and remembered.
    std::size_t look_up(Directory& dir, Kind kind, const std::string& folded) const {
        std::size_t found = dir.names.find(
            folded_hash(folded), [&](std::uint32_t at) { return name_matches(name_at(kind, at), folded); });
        if (found == std::string_view::npos && dir.scanned_to != std::string_view::npos) {
            found = index_sections_until(folded);
            if (found != std::string_view::npos) return found;
        }
        if (found != std::string_view::npos || dir.indexed_to == std::string_view::npos) return found;
        if (const auto known = dir.beyond.find(folded); known != dir.beyond.end()) return known->second;
        if (dir.beyond.size() >= kMaxRememberedNames) dir.beyond.clear();
        return dir.beyond[folded] = first_line(kind, dir.indexed_to, folded);
    }

    // `closed`: the section was found and ends within the text.
    std::optional<std::string_view> indexed_value(const std::string& section, const std::string& key,
                                                  bool& closed) const {
        std::lock_guard lock(mutex_);
        const std::size_t section_line = look_up(sections_, Kind::section, section);
        if (section_line == std::string_view::npos) return std::nullopt;
        const std::size_t body = body_at(section_line);
        auto keys = keys_.find(body);
        if (keys == keys_.end()) {
            keys = keys_.emplace(body, index(Kind::key, body)).first;
            keys->second.closed = !complete_ && closed_at(body);
        }
        closed = keys->second.closed;
        const std::size_t line = look_up(keys->second, Kind::key, key);
        if (line == std::string_view::npos) return std::nullopt;
        return key_line(visible_part(line_at(line)))->value;
    }

    Bytes raw_;
    std::string converted_;
    std::string_view text_;
    bool wide_ = false;
    const bool keep_index_;
    const bool complete_;
    mutable std::mutex mutex_;
    mutable Directory sections_;
    mutable std::unordered_map<std::size_t, Directory> keys_;  // by section body
};

// ---- reading a file ------------------------------------------------------

// A catalogue file is a few kilobytes. A file past this size is no catalogue:
// it reads as a file that cannot be read (count 0) instead of being taken
// into memory whole. Files of hundreds of megabytes are still read.
constexpr std::uint64_t kLargestFile = 512ull << 20;

// What the cache knows a file by. The change time is set by the kernel at
// every write, rename, chmod or chown and no user tool can set it back, so a
// file rewritten with its old size and modification time put back (as
// `cp -p`, `touch -r` or an unpacker leave it) is still seen as changed. The
// mode and owner decide whether the file may be read: they are part of it,
// so that a file made unreadable is opened again (and refused) even on file
// systems that keep no change time.
struct FileId {
    std::uint64_t device;
    std::uint64_t inode;
    std::int64_t size;
    std::int64_t mtime_ns;
    std::int64_t ctime_ns;
    std::uint32_t mode;
    std::uint32_t owner;
    std::uint32_t group;
    bool operator<(const FileId& o) const {
        return std::tie(device, inode, size, mtime_ns, ctime_ns, mode, owner, group) <
               std::tie(o.device, o.inode, o.size, o.mtime_ns, o.ctime_ns, o.mode, o.owner, o.group);
    }
};

FileId file_id(const native::FileFacts& st) {
    return {st.device, st.inode, st.size, st.mtime_ns, st.ctime_ns, st.mode, st.owner, st.group};
}

std::atomic<std::uint64_t> files_read{0};

// Only regular files are read. A fifo is opened without waiting for a writer
// (O_NONBLOCK) and then refused, like a directory or a device: none of them
// is a profile file, and reading one could block or never end. The file is
// read into a buffer of its size; one that grows meanwhile is read as far as
// that size, and its new size makes the next lookup read it again.
std::optional<Bytes> read_regular_file(const std::filesystem::path& file, native::FileFacts& st) {
    native::ReadOnlyFile fd(file);
    if (!fd.is_open()) return std::nullopt;
    const std::optional<native::FileFacts> facts = fd.facts();
    if (!facts || facts->kind != native::FileKind::regular || std::uint64_t(facts->size) > kLargestFile)
        return std::nullopt;
    st = *facts;
    const std::size_t size = static_cast<std::size_t>(st.size);
    Bytes bytes = Bytes::of_size(size);
    while (bytes.size < size) {
        const std::ptrdiff_t got = fd.read(bytes.data.get() + bytes.size, size - bytes.size);
        if (got < 0) return std::nullopt;
        if (got == 0) break;  // a file cut short while read ends where it ends
        bytes.size += static_cast<std::size_t>(got);
    }
    files_read.fetch_add(1, std::memory_order_relaxed);
    return bytes;
}

// ---- cache ---------------------------------------------------------------

// Parsed files are kept by what FileId holds: a file that changed in any of
// it is read afresh. A file changed in the last two seconds is not kept,
// because file systems stamp times with a coarse clock (the kernel's tick;
// two seconds on FAT): two writes within one tick can leave the same size
// and times behind, and the second must not be missed.
constexpr std::int64_t kDefaultSettleNs = 2'000'000'000;
std::atomic<std::int64_t> settle_ns{kDefaultSettleNs};

// One file of any size the reader accepts is kept, so that lookups in it
// cost the same as in a small one; the others share this many bytes.
constexpr std::size_t kMaxCachedFiles = 32;
constexpr std::size_t kMaxOtherCachedBytes = 64u << 20;

class ProfileCache {
public:
    std::shared_ptr<const Profile> find(const FileId& id) {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(id);
        if (it == entries_.end()) return nullptr;
        it->second.last_use = ++clock_;
        return it->second.profile;
    }

    // Drops what is kept of a file that changed, before it is read again, so
    // that a large file is never held in two states at once.
    void forget(const native::FileFacts& st) {
        std::lock_guard lock(mutex_);
        for (auto e = entries_.begin(); e != entries_.end();) {
            if (e->first.device == st.device && e->first.inode == st.inode) {
                bytes_ -= e->second.size;
                e = entries_.erase(e);
            } else {
                ++e;
            }
        }
    }

    void store(const FileId& id, std::shared_ptr<const Profile> profile) {
        std::lock_guard lock(mutex_);
        const std::size_t size = profile->size_in_memory();
        entries_.emplace(id, Entry{std::move(profile), size, ++clock_});
        bytes_ += size;
        // Evict the least recently used files beyond the limits.
        while (entries_.size() > kMaxCachedFiles || bytes_ - largest() > kMaxOtherCachedBytes) {
            auto oldest = entries_.begin();
            for (auto e = entries_.begin(); e != entries_.end(); ++e) {
                if (e->second.last_use < oldest->second.last_use) oldest = e;
            }
            bytes_ -= oldest->second.size;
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
        std::size_t size = 0;
        std::uint64_t last_use = 0;
    };
    std::size_t largest() const {
        std::size_t most = 0;
        for (const auto& e : entries_) most = std::max(most, e.second.size);
        return most;
    }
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

// A time within the settling time of now, on either side: the clock the
// file system stamps with need not be ours to the second. A file dated
// further into the future (a disc made on a machine whose clock was ahead)
// is kept: a write now would stamp a time nearer to ours.
bool settled(const native::FileFacts& st) {
    const std::int64_t now = native::wall_clock_ns();
    const std::int64_t window = settle_ns.load(std::memory_order_relaxed);
    const auto recent = [&](std::int64_t t) { return t > now - window && t <= now + window; };
    return !recent(st.mtime_ns) && !recent(st.ctime_ns);
}

// A file one action has looked up; a null profile is a file that reads as
// empty (missing, or not a regular file). A large file the cache does not
// keep (one being written, read again at every action) is first read only
// as far as its first lines, kept open, and read on from there to the size
// it had when opened only when a lookup is not answered by those lines.
struct SnapshotFile {
    std::shared_ptr<const Profile> profile;
    std::unique_ptr<native::ReadOnlyFile> rest;  // open while only the first lines are read
    std::string after_lines;                     // read past the last whole line
    std::size_t size = 0;                        // as opened
};

// The files one action has looked up, by the path asked for.
struct Snapshot {
    std::map<std::filesystem::path, SnapshotFile> files;
};
thread_local Snapshot* open_snapshot = nullptr;

// How much of a large file being written is read first: far more than any
// catalogue's entries.
constexpr std::size_t kFirstLinesBytes = 1u << 20;

// The first whole lines of a file larger than kFirstLinesBytes, or nothing
// when the file is no such file (it is then read whole, as any other).
std::optional<SnapshotFile> first_lines_of(const std::filesystem::path& file) {
    auto fd = std::make_unique<native::ReadOnlyFile>(file);
    if (!fd->is_open()) return std::nullopt;
    const std::optional<native::FileFacts> facts = fd->facts();
    if (!facts || facts->kind != native::FileKind::regular || std::uint64_t(facts->size) > kLargestFile ||
        std::uint64_t(facts->size) <= kFirstLinesBytes)
        return std::nullopt;
    Bytes bytes = Bytes::of_size(kFirstLinesBytes);
    while (bytes.size < kFirstLinesBytes) {
        const std::ptrdiff_t got = fd->read(bytes.data.get() + bytes.size, kFirstLinesBytes - bytes.size);
        if (got <= 0) return std::nullopt;
        bytes.size += static_cast<std::size_t>(got);
    }
    const std::string_view read = bytes.view();
    // A UTF-16 file is converted whole.
    if (read.substr(0, 2) == "\xFF\xFE" || read.substr(0, 2) == "\xFE\xFF") return std::nullopt;
    const std::size_t last_break = read.find_last_of("\r\n");
    if (last_break == std::string_view::npos) return std::nullopt;
    SnapshotFile first;
    first.after_lines = std::string(read.substr(last_break + 1));
    first.size = static_cast<std::size_t>(facts->size);
    first.rest = std::move(fd);
    bytes.size = last_break + 1;
    first.profile = std::make_shared<const Profile>(std::move(bytes), true, false);
    return first;
}

// Reads the rest of a file of which only the first lines were read.
void read_rest(SnapshotFile& f) {
    const std::string_view first = f.profile->bytes();
    Bytes bytes = Bytes::of_size(std::max(f.size, first.size() + f.after_lines.size()));
    std::copy(first.begin(), first.end(), bytes.data.get());
    std::copy(f.after_lines.begin(), f.after_lines.end(), bytes.data.get() + first.size());
    bytes.size = first.size() + f.after_lines.size();
    while (bytes.size < f.size) {
        const std::ptrdiff_t got = f.rest->read(bytes.data.get() + bytes.size, f.size - bytes.size);
        if (got <= 0) break;  // a file cut short while read ends where it ends
        bytes.size += static_cast<std::size_t>(got);
    }
    files_read.fetch_add(1, std::memory_order_relaxed);
    f.profile = std::make_shared<const Profile>(std::move(bytes), true);
    f.rest.reset();
    f.after_lines.clear();
}

// `asked_again`: the file will be looked up again (in a snapshot), so it is
// worth indexing even when the cache does not keep it.
// `found`: the file's facts, when the caller has just asked for them.
std::shared_ptr<const Profile> profile_of(const std::filesystem::path& file, bool asked_again,
                                          std::optional<native::FileFacts> found = std::nullopt) {
    const bool use_cache = cache_enabled.load(std::memory_order_relaxed);
    if (!found) found = native::file_facts(file);
    if (!found || found->kind != native::FileKind::regular || std::uint64_t(found->size) > kLargestFile) return nullptr;
    native::FileFacts st = *found;
    if (use_cache) {
        if (auto profile = cache().find(file_id(st))) return profile;
        cache().forget(st);
    }
    auto bytes = read_regular_file(file, st);
    if (!bytes) return nullptr;
    // `st` now describes the file as it was opened, before it was read: if it
    // changes while being read, the next lookup sees a new identity.
    const bool keep = use_cache && settled(st) && bytes->size == std::size_t(st.size);
    auto profile = std::make_shared<const Profile>(std::move(*bytes), keep || asked_again);
    if (keep) cache().store(file_id(st), profile);
    return profile;
}

}  // namespace

ProfileSnapshot::ProfileSnapshot() : outermost_(open_snapshot == nullptr) {
    if (outermost_) open_snapshot = new Snapshot;
}

ProfileSnapshot::~ProfileSnapshot() {
    if (!outermost_) return;
    delete open_snapshot;
    open_snapshot = nullptr;
}

ProfileReport describe_profile(std::string_view file_bytes) {
    ProfileReport report;
    std::string converted;
    const TextForm form = text_form(file_bytes, converted);
    report.utf8_mark = form.utf8_mark;
    report.utf16 = form.utf16;
    Lines lines(form.text);
    std::string_view line;
    std::size_t start = 0;
    int number = 0;
    while (lines.next(line, start)) {
        ProfileLine out;
        out.number = ++number;
        out.has_nul = line.find('\0') != std::string_view::npos;
        const std::string_view visible = visible_part(line);
        out.text = std::string(visible);
        if (visible.empty()) {
            out.kind = ProfileLine::Kind::blank;
        } else if (const auto section = section_name(visible)) {
            out.kind = ProfileLine::Kind::section;
            out.name = std::string(*section);
            out.lacks_bracket = visible.find(']') == std::string_view::npos;
        } else if (visible.front() == ';') {
            out.kind = ProfileLine::Kind::comment;
        } else if (const auto key = key_line(visible)) {
            out.kind = ProfileLine::Kind::key;
            out.name = std::string(key->name);
            out.value = std::string(key->value);
        } else {
            out.kind = ProfileLine::Kind::ignored;
        }
        report.lines.push_back(std::move(out));
    }
    return report;
}

std::string fold_profile_name(std::string_view name) { return fold_name(trim(name)); }

ProfileValue read_profile_string_from_bytes(std::string_view file_bytes, std::string_view section,
                                            std::string_view key, std::size_t capacity) {
    return Profile(Bytes::copy_of(file_bytes), false).lookup(section, key, capacity);
}

namespace {

// In a snapshot, a file the cache has or keeps is read whole; a large one it
// does not keep is read as far as its first lines first.
SnapshotFile snapshot_file(const std::filesystem::path& file) {
    const std::optional<native::FileFacts> found = native::file_facts(file);
    if (!found || found->kind != native::FileKind::regular) return {};
    const bool use_cache = cache_enabled.load(std::memory_order_relaxed);
    if (!(use_cache && (settled(*found) || cache().find(file_id(*found))))) {
        if (std::optional<SnapshotFile> first = first_lines_of(file)) return std::move(*first);
    }
    SnapshotFile whole;
    whole.profile = profile_of(file, true, found);
    return whole;
}

}  // namespace

ProfileValue read_profile_string(const std::filesystem::path& file, std::string_view section,
                                 std::string_view key, std::size_t capacity) {
    if (open_snapshot) {
        const auto [it, first] = open_snapshot->files.try_emplace(file);
        SnapshotFile& f = it->second;
        if (first) f = snapshot_file(file);
        if (!f.profile) return {};
        bool settled_answer = true;
        ProfileValue value = f.profile->lookup(section, key, capacity, &settled_answer);
        if (settled_answer || !f.rest) return value;
        read_rest(f);
        return f.profile->lookup(section, key, capacity);
    }
    const std::shared_ptr<const Profile> profile = profile_of(file, false);
    if (!profile) return {};
    return profile->lookup(section, key, capacity);
}

void clear_profile_cache() { cache().clear(); }

void set_profile_cache_enabled(bool enabled) {
    cache_enabled.store(enabled, std::memory_order_relaxed);
    if (!enabled) cache().clear();
}

void set_profile_settle_time(std::chrono::nanoseconds settle) {
    settle_ns.store(settle.count(), std::memory_order_relaxed);
}

void reset_profile_settle_time() { settle_ns.store(kDefaultSettleNs, std::memory_order_relaxed); }

std::uint64_t profile_files_read() { return files_read.load(std::memory_order_relaxed); }

}  // namespace skarvel
