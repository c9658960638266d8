// The lines of a catalogue file as the profile reader sorts them, with their
// line numbers, so that the checker can say where a problem is. What a key's
// value finally is stays the reader's business (read_profile_string): this
// only finds where things stand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skarvel::tool {

struct IniLine {
    enum class Kind { blank, comment, section, key, ignored };
    Kind kind = Kind::blank;
    int number = 0;     // 1-based, as an editor counts lines
    std::string name;   // section or key name, trimmed
    std::string value;  // key lines: the value as written (trimmed, quotes kept)
    std::string text;   // the part of the line the reader looks at (before any NUL, trimmed)
    bool has_nul = false;
    bool lacks_bracket = false;  // section lines: "[name" without its ']'
};

struct IniScan {
    std::vector<IniLine> lines;
    bool utf16 = false;  // the reader converts such files; names and values here are UTF-8
};

// Splits the file's bytes as the reader does: a UTF-8 mark is skipped, a
// UTF-16 file is read as text, LF, CR and CRLF all end a line.
IniScan scan_ini(std::string_view bytes);

// Section and key names as the reader compares them (ASCII letters folded;
// every name the program asks for is ASCII).
std::string fold_ascii(std::string_view name);

}  // namespace skarvel::tool
