/*
 * Finds key values whose bytes suggest that an editor or a conversion spoiled them, or that one
 * file mixes encodings. The first pass judges each value alone and counts the encodings; the
 * second can start only after that, since it reports the rarer one. Findings are therefore not in
 * line order, and one line can appear twice.
 */
#include "tools/check_text.h"

#include <cstdio>

#include "catalogue/text.h"

namespace skarvel::tool {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_ascii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The upper-half bytes of a value (with the ones between them), "c4 85".
std::string upper_bytes(std::string_view s) {
    // The span runs from the first upper-half byte to the last, at most 12 bytes of it. With such
    // bytes at 3 and 20, bytes 3 to 14 are printed and " ..." follows.
    std::size_t first = 0, last = 0;
    bool any = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) < 0x80) continue;
        if (!any) first = i;
        any = true;
        last = i;
    }
    std::string out;
    constexpr std::size_t kMost = 12;
    for (std::size_t i = first; any && i <= last && i < first + kMost; ++i) {
        char hex[4];
        // Without the unsigned cast a negative char would be widened to eight hex digits and cut
        // off by the buffer, which holds two and the NUL.
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(s[i]));
        out += (out.empty() ? "" : " ") + std::string(hex);
    }
    if (any && last >= first + kMost) out += " ...";
    return out;
}

std::string quoted(const std::string& utf8) { return "\"" + utf8 + "\""; }

enum class Encoding { ascii, utf8, cp1257 };

// A guess from the bytes alone: a value with upper-half bytes that are not valid UTF-8 throughout
// counts as Windows-1257, even if part of it is UTF-8.
Encoding encoding_of(std::string_view value) {
    if (is_ascii(value)) return Encoding::ascii;
    return is_valid_utf8(value) ? Encoding::utf8 : Encoding::cp1257;
}

}  // namespace

std::vector<TextFinding> text_findings(const ProfileReport& scan) {
    std::vector<TextFinding> out;
    int utf8_lines = 0, cp1257_lines = 0, first_utf8 = 0, first_cp1257 = 0;
    for (const ProfileLine& line : scan.lines) {
        if (line.kind != ProfileLine::Kind::key) continue;
        const std::string_view value = line.value;
        const Encoding encoding = encoding_of(value);
        if (encoding == Encoding::utf8) {
            if (++utf8_lines == 1) first_utf8 = line.number;
        } else if (encoding == Encoding::cp1257) {
            if (++cp1257_lines == 1) first_cp1257 = line.number;
        }
        const std::size_t replaced = value.find(kReplacement);
        if (replaced != std::string_view::npos) {
            out.push_back({line.number, line.name + " holds U+FFFD (bytes ef bf bd at byte " +
                                            std::to_string(replaced + 1) +
                                            " of the value): an editor replaced letters it could not read, and the "
                                            "window shows a box there; type them again"});
            // Skips only the double-saving test; the value has been counted already and still
            // takes part in the second pass.
            continue;
        }
        // UTF-8 read as Windows-1257 and saved again as UTF-8: every letter
        // fits Windows-1257 and its bytes there are UTF-8 again.
        if (encoding == Encoding::utf8) {
            // The letter U+0105 is c4 85 in UTF-8. Read as Windows-1257 and saved again it becomes
            // c3 84 e2 80 a6, which converts back to c4 85, valid UTF-8, and is reported. Saved
            // once, it converts to the single byte e0, which is not valid UTF-8, and passes.
            const auto once = utf8_to_cp1257(value);
            if (once && !is_ascii(*once) && is_valid_utf8(*once))
                out.push_back({line.number, line.name + " " + quoted(std::string(value)) + " (bytes " +
                                                upper_bytes(value) + ") looks saved twice: the window shows it as it "
                                                "stands, but its author likely meant " + quoted(*once)});
        }
    }
    if (scan.utf16 || utf8_lines == 0 || cp1257_lines == 0) return out;
    // The fewer kind is the odd one out; the window shows both as meant, but
    // any editor shows one of them as garbage and may spoil it on saving.
    const bool odd_is_utf8 = utf8_lines < cp1257_lines;
    // On a tie, say two of each, odd_is_utf8 is false, so the Windows-1257 values are the ones
    // reported.
    const std::string others = odd_is_utf8 ? "Windows-1257 (first at line " + std::to_string(first_cp1257) + ")"
                                           : "UTF-8 (first at line " + std::to_string(first_utf8) + ")";
    for (const ProfileLine& line : scan.lines) {
        if (line.kind != ProfileLine::Kind::key) continue;
        const Encoding encoding = encoding_of(line.value);
        // ASCII values match neither kind and are passed over, as they read the same in both.
        if (encoding != (odd_is_utf8 ? Encoding::utf8 : Encoding::cp1257)) continue;
        std::string message = line.name + " is " + (odd_is_utf8 ? "UTF-8" : "Windows-1257") + " (bytes " +
                              upper_bytes(line.value) + ") while this file's other texts are " + others;
        if (odd_is_utf8)
            message += ": the window shows " + quoted(line.value) + "; written in Windows-1257 like the rest it "
                       "would read " + quoted(cp1257_to_utf8(line.value));
        else
            message += ": the window shows " + quoted(cp1257_to_utf8(line.value)) +
                       ", but an editor opening the file as UTF-8 spoils it; save the file in one encoding";
        out.push_back({line.number, message});
    }
    return out;
}

}  // namespace skarvel::tool
