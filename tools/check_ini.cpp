/*
 * Splits a profile's bytes into numbered lines and sorts each by its first visible character or
 * its equals sign. The encoding is settled before splitting, because line ends are searched byte
 * by byte. No line is rejected: one that fits no kind is kept as ignored, and oddities are
 * recorded as flags.
 */
#include "tools/check_ini.h"

#include "catalogue/charset.h"

namespace skarvel::tool {
namespace {

// The reader's blanks; 0x1A is the DOS end-of-file mark old editors leave.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}


IniLine classify(std::string_view line, int number) {
    IniLine out;
    out.number = number;
    const std::size_t nul = line.find('\0');
    out.has_nul = nul != std::string_view::npos;
    const std::string_view visible = trim(line.substr(0, nul));
    out.text = std::string(visible);
    // A line that starts with a NUL ends up here as blank, with has_nul already set.
    if (visible.empty()) {
        out.kind = IniLine::Kind::blank;
        return out;
    }
    if (visible.front() == '[') {
        // The reader takes a line without its ']' for a section line all the same.
        const std::size_t close = visible.find(']');
        out.kind = IniLine::Kind::section;
        out.lacks_bracket = close == std::string_view::npos;
        // Anything after the first ']' is dropped: "[ a ]x" gives the name "a".
        out.name = std::string(trim(visible.substr(1, out.lacks_bracket ? std::string_view::npos : close - 1)));
        return out;
    }
    if (visible.front() == ';') {
        out.kind = IniLine::Kind::comment;
        return out;
    }
    // The first '=' divides the line, so "a = b=c" has the name "a" and the value "b=c".
    const std::size_t equals = visible.find('=');
    if (equals == std::string_view::npos) {
        out.kind = IniLine::Kind::ignored;
        return out;
    }
    out.kind = IniLine::Kind::key;
    out.name = std::string(trim(visible.substr(0, equals)));
    out.value = std::string(trim(visible.substr(equals + 1)));
    return out;
}

}  // namespace

std::string fold_ascii(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

IniScan scan_ini(std::string_view bytes) {
    IniScan scan;
    std::string converted;
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    } else if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
        // The view points into converted from here on, so that string is declared outside the
        // block. The lines copy their text and don't depend on it afterwards.
        converted = charset::utf16_to_utf8(text.substr(2), text[0] == '\xFF');
        text = converted;
        scan.utf16 = true;
    }
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        scan.lines.push_back(classify(text.substr(pos, stop - pos), ++number));
        if (end == std::string_view::npos) break;
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return scan;
}

}  // namespace skarvel::tool
