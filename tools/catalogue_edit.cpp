/*
 * Holds a catalogue file as bytes in memory, edits it by whole lines and puts it back through a
 * temporary file. The constructor loads bytes_ and settles the encoding and line end; the editing
 * methods then rebuild bytes_, and the disk is touched only by write_temporary() and commit().
 * Where an edit needs to know what a line is, it takes line i of describe_profile() for line i of
 * split(), so both must cut lines alike. Values go in as bytes already encoded with encode(), and
 * key_line() turns them into lines. An edit that is dropped without commit() leaves the file as it
 * was.
 */
#include "tools/catalogue_edit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "catalogue/profile.h"
#include "catalogue/text.h"

namespace skarvel::tool {

namespace fs = std::filesystem;

CatalogueEdit::CatalogueEdit(fs::path path) : path_(std::move(path)) {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;
    if (!fs::is_regular_file(path_, ec)) throw EditError{path_.string() + " is not a file"};
    std::ifstream in(path_, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that will not open leaves the stream failed but not at its end, which is what is
    // caught here.
    if (!in && !in.eof()) throw EditError{"cannot read " + path_.string()};
    if (bytes_.starts_with("\xFF\xFE") || bytes_.starts_with("\xFE\xFF"))
        throw EditError{path_.string() + " is in UTF-16: save it as UTF-8 first"};
    // Judged over the whole file: a single line that is not UTF-8 makes all of it count as
    // Windows-1257, while plain ASCII counts as UTF-8.
    cp1257_ = !is_valid_utf8(bytes_);
    // The line ends the file uses already.
    const std::size_t end = bytes_.find_first_of("\r\n");
    // The first line end decides for the file; one without any keeps the CRLF default.
    if (end != std::string::npos)
        eol_ = bytes_[end] == '\n' ? "\n" : end + 1 < bytes_.size() && bytes_[end + 1] == '\n' ? "\r\n" : "\r";
}

CatalogueEdit::~CatalogueEdit() { discard(); }

std::vector<std::string> CatalogueEdit::split() const {
    // The lines as the reader splits them (LF, CR and CRLF end a line).
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // A line end at the very end of the file opens no further line: "a\nb\n" and "a\nb" both give
    // a and b, while "a\n\n" gives a and an empty line.
    while (pos < bytes_.size()) {
        const std::size_t end = bytes_.find_first_of("\r\n", pos);
        const std::size_t stop = end == std::string::npos ? bytes_.size() : end;
        lines.push_back(bytes_.substr(pos, stop - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
        // Steps over the LF of a CRLF, which would otherwise count as an empty line and shift
        // every index after it.
        if (bytes_[end] == '\r' && pos < bytes_.size() && bytes_[pos] == '\n') ++pos;
    }
    return lines;
}

bool CatalogueEdit::has_section(std::string_view name) const {
    const std::string folded = fold_profile_name(name);
    for (const ProfileLine& line : describe_profile(bytes_).lines)
        if (line.kind == ProfileLine::Kind::section && fold_profile_name(line.name) == folded) return true;
    return false;
}

bool CatalogueEdit::has_key(std::string_view section, std::string_view key) const {
    const std::string folded_section = fold_profile_name(section), folded_key = fold_profile_name(key);
    bool inside = false, seen = false;
    for (const ProfileLine& line : describe_profile(bytes_).lines) {
        if (line.kind == ProfileLine::Kind::section) {
            // Only the first section of a name is read.
            if (inside) return false;
            inside = !seen && fold_profile_name(line.name) == folded_section;
            seen = seen || inside;
        } else if (inside && line.kind == ProfileLine::Kind::key && fold_profile_name(line.name) == folded_key) {
            return true;
        }
    }
    return false;
}

std::string CatalogueEdit::value(std::string_view section, std::string_view key) const {
    // The limit, 1048576 bytes, is there to leave titles whole. The result is in the file's bytes,
    // not turned into UTF-8.
    return read_profile_string_from_bytes(bytes_, section, key, std::size_t(1) << 20).value;
}

std::optional<std::string> CatalogueEdit::encode(std::string_view utf8) const {
    if (!cp1257_) return std::string(utf8);
    return utf8_to_cp1257(utf8);
}

void CatalogueEdit::put_section(std::string_view name, const std::vector<std::string>& body) {
    const std::vector<std::string> lines = split();
    const ProfileReport scan = describe_profile(bytes_);
    const std::string folded = fold_profile_name(name);
    std::size_t begin = lines.size(), end = lines.size();
    for (std::size_t i = 0; i < scan.lines.size() && i < lines.size(); ++i) {
        const ProfileLine& line = scan.lines[i];
        if (line.kind != ProfileLine::Kind::section) continue;
        if (begin == lines.size()) {
            if (fold_profile_name(line.name) == folded) begin = i;
        } else {
            end = i;
            break;
        }
    }
    std::vector<std::string> section{"[" + std::string(name) + "]"};
    section.insert(section.end(), body.begin(), body.end());
    std::vector<std::string> out;
    if (begin == lines.size()) {
        out = lines;
        // Sets the new section off with a blank line, unless the file is empty or ends in one
        // already.
        if (!out.empty() && !out.back().empty()) out.emplace_back();
        out.insert(out.end(), section.begin(), section.end());
    } else {
        out.assign(lines.begin(), lines.begin() + std::ptrdiff_t(begin));
        out.insert(out.end(), section.begin(), section.end());
        // The blank line that stood before the next section stays.
        if (end < lines.size()) out.emplace_back();
        out.insert(out.end(), lines.begin() + std::ptrdiff_t(end), lines.end());
    }
    bytes_.clear();
    // Every line gets eol_, so a last line that had no line end gains one.
    for (const std::string& line : out) bytes_ += line + eol_;
}

void CatalogueEdit::put_all_sections(const std::vector<std::pair<std::string, std::vector<std::string>>>& sections) {
    const std::vector<std::string> lines = split();
    const ProfileReport scan = describe_profile(bytes_);
    // Without any section line this stays at lines.size(), and the whole file counts as leading
    // comments and is kept.
    std::size_t first = lines.size();
    for (std::size_t i = 0; i < scan.lines.size() && i < lines.size(); ++i)
        if (scan.lines[i].kind == ProfileLine::Kind::section) {
            first = i;
            break;
        }
    std::string out;
    for (std::size_t i = 0; i < first; ++i) out += lines[i] + eol_;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        // One blank line before each section, but none at the top of the file or after a comment
        // block that ends in one. A non-empty out means first is at least 1, so the index is
        // valid.
        if (s > 0 || (!out.empty() && !lines[first - 1].empty())) out += eol_;
        out += "[" + sections[s].first + "]" + eol_;
        for (const std::string& line : sections[s].second) out += line + eol_;
    }
    bytes_ = std::move(out);
}

bool CatalogueEdit::set_value(std::string_view section, std::string_view key, std::string_view bytes) {
    std::vector<std::string> lines = split();
    const ProfileReport scan = describe_profile(bytes_);
    const std::string folded_section = fold_profile_name(section), folded_key = fold_profile_name(key);
    bool inside = false, seen = false;
    for (std::size_t i = 0; i < scan.lines.size() && i < lines.size(); ++i) {
        const ProfileLine& line = scan.lines[i];
        if (line.kind == ProfileLine::Kind::section) {
            if (inside) return false;
            inside = !seen && fold_profile_name(line.name) == folded_section;
            seen = seen || inside;
        } else if (inside && line.kind == ProfileLine::Kind::key && fold_profile_name(line.name) == folded_key) {
            // Takes the key's name from the file, not from the caller, so its spelling there
            // stays. When no line matches, bytes_ is left untouched.
            lines[i] = key_line(line.name, bytes);
            bytes_.clear();
            for (const std::string& l : lines) bytes_ += l + eol_;
            return true;
        }
    }
    return false;
}

std::pair<int, int> CatalogueEdit::encodings() const {
    int utf8 = 0, other = 0;
    for (const std::string& line : split()) {
        bool high = false;
        // The cast is needed where char is signed: bytes from 0x80 up would be negative and never
        // pass the test. Pure ASCII lines count for neither side, as they read the same in both
        // encodings.
        for (const char c : line) high = high || static_cast<unsigned char>(c) >= 0x80;
        if (!high) continue;
        if (is_valid_utf8(line)) ++utf8;
        else ++other;
    }
    return {utf8, other};
}

int CatalogueEdit::convert_to_utf8() {
    int converted = 0;
    std::string out;
    for (const std::string& line : split()) {
        // ASCII lines pass as UTF-8 and are not counted. A line with the byte E0 (ą in
        // Windows-1257) becomes C4 85; a line that holds C4 85 already stays.
        if (is_valid_utf8(line)) {
            out += line + eol_;
        } else {
            out += cp1257_to_utf8(line) + eol_;
            ++converted;
        }
    }
    bytes_ = std::move(out);
    // From here on encode() passes UTF-8 through unchanged.
    cp1257_ = false;
    return converted;
}

// May be called ahead of commit(), so that a failure to write shows before anything is replaced.
// Edits made after it reach the file only if it is called again, since commit() renames the
// temporary file it finds.
void CatalogueEdit::write_temporary() {
    discard();
    // In the file's own folder, because rename cannot cross file systems. A bare file name has an
    // empty parent, hence the dot.
    const fs::path folder = path_.parent_path().empty() ? fs::path(".") : path_.parent_path();
    std::string name = (folder / ("." + path_.filename().string() + ".XXXXXX")).string();
    // Fills in the X letters in name itself. The path is remembered at once so that discard() can
    // remove the file if a later step throws.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw EditError{"cannot write in " + folder.string() + ": " + std::strerror(errno)};
    temporary_ = name;
    // The mode the file had, else the usual one.
    struct stat st {};
    mode_t mode = 0644;
    // mkstemp makes the file readable by its owner only, so the old file's mode has to be carried
    // over.
    if (::stat(path_.c_str(), &st) == 0) mode = st.st_mode & 07777;
    ::fchmod(fd, mode);
    std::size_t at = 0;
    while (at < bytes_.size()) {
        // write may take only part of the bytes, so the loop goes on from where it stopped; a call
        // broken off by a signal is tried again.
        const ssize_t put = ::write(fd, bytes_.data() + at, bytes_.size() - at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // Saved first, as close may change errno.
            const int why = errno;
            ::close(fd);
            throw EditError{"cannot write " + path_.string() + ": " + std::strerror(why)};
        }
        at += std::size_t(put);
    }
    // The bytes are forced to disk before the rename, so that a crash does not leave the new name
    // on an incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) throw EditError{"cannot write " + path_.string() + ": " + std::strerror(errno)};
}

void CatalogueEdit::commit() {
    if (temporary_.empty()) write_temporary();
    if (::rename(temporary_.c_str(), path_.c_str()) != 0)
        throw EditError{"cannot write " + path_.string() + ": " + std::strerror(errno)};
    // The temporary name no longer exists after the rename; forgetting it keeps the destructor
    // from trying to unlink it.
    temporary_.clear();
}

void CatalogueEdit::discard() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }
}  // namespace

std::string key_line(std::string_view key, std::string_view bytes) {
    const bool blank_ends = !bytes.empty() && (is_blank(bytes.front()) || is_blank(bytes.back()));
    // A value "a" with its quotes is written as key=""a"", and the reader takes off the outer pair
    // only. A single quote mark alone is no pair and stays bare.
    const bool quoted = bytes.size() >= 2 && (bytes.front() == '"' || bytes.front() == '\'') &&
                        bytes.back() == bytes.front();
    if (blank_ends || quoted) return std::string(key) + "=\"" + std::string(bytes) + "\"";
    return std::string(key) + "=" + std::string(bytes);
}

std::optional<std::string> unwritable(std::string_view utf8) {
    // The length 3 is given because the NUL would otherwise end the literal and not be searched
    // for.
    if (utf8.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return "a value holds no line break or NUL (each key is one line of the file)";
    if (!is_valid_utf8(utf8)) return "the text is not UTF-8";
    return std::nullopt;
}

}  // namespace skarvel::tool
