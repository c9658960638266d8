// Rewriting a catalogue file as an author's tool does (add, import, fix):
// whole sections replaced, the rest of the file kept byte for byte, values
// written in the file's own encoding, the file replaced whole or not at all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::tool {

struct EditError {
    std::string message;
};

class CatalogueEdit {
public:
    // Reads the file (it may be missing: an empty one, written in UTF-8 with
    // CRLF line ends). Throws EditError for a file that cannot be read or is
    // UTF-16 (which no author's tool rewrites).
    explicit CatalogueEdit(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }
    // True when the file is written in Windows-1257 (its bytes are not UTF-8);
    // values are then written in it too.
    bool windows_1257() const { return cp1257_; }
    const std::string& bytes() const { return bytes_; }

    // Whether section `name` is there (the first of that name, as the reader
    // takes it) and its title, as the reader gives it (whole, uncut).
    bool has_section(std::string_view name) const;
    std::string value(std::string_view section, std::string_view key) const;
    bool has_key(std::string_view section, std::string_view key) const;

    // The bytes a UTF-8 text takes in this file, or nullopt when it has no
    // Windows-1257 form and the file is in Windows-1257.
    std::optional<std::string> encode(std::string_view utf8) const;

    // Replaces the first section `name` (from its [name] line up to the next
    // section line) with `[name]` and these key lines, or appends it when the
    // file has no such section. `lines` are "key=value" in the file's bytes.
    void put_section(std::string_view name, const std::vector<std::string>& lines);

    // Rewrites the line of `key` in the first section `section` (the line
    // the reader takes) to hold `bytes`; false when there is no such line.
    bool set_value(std::string_view section, std::string_view key, std::string_view bytes);

    // How many lines are UTF-8 with letters beyond ASCII, and how many are
    // not UTF-8 at all (read as Windows-1257): a file with both mixes them.
    std::pair<int, int> encodings() const;

    // Replaces the whole file's bytes after the leading comments (everything
    // before the first section line) with these sections.
    void put_all_sections(const std::vector<std::pair<std::string, std::vector<std::string>>>& sections);

    // Makes the file UTF-8 line by line: a line that is UTF-8 already stays
    // as it is, any other is read as Windows-1257 (so a file that mixes the
    // two is mended, where converting it whole would encode its UTF-8 lines
    // twice). Returns how many lines were converted.
    int convert_to_utf8();

    // Writes the file under a temporary name beside it and renames it over
    // the file; throws EditError.
    void write_temporary();
    void commit();
    void discard();
    ~CatalogueEdit();

private:
    std::vector<std::string> split() const;
    std::string eol_ = "\r\n";
    std::filesystem::path path_;
    std::string bytes_;
    bool cp1257_ = false;
    std::string temporary_;
};

// A key line whose value the reader gives back exactly as `bytes`: values
// with blanks at either end, or wrapped in a pair of quotes, are quoted,
// since the reader trims blanks and takes off one pair of quotes.
std::string key_line(std::string_view key, std::string_view bytes);

// Why `utf8` cannot be a value at all (a line break, a NUL), or nothing.
std::optional<std::string> unwritable(std::string_view utf8);

}  // namespace skarvel::tool
