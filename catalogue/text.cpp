#include "catalogue/text.h"

#include <array>

#include "catalogue/charset.h"

namespace skarvel {
namespace charset {
namespace {

// Windows-1257 from 0x80 up. The code page leaves twelve bytes undefined
// (0x81 0x83 0x88 0x8A 0x8C 0x90 0x98 0x9A 0x9C 0x9F 0xA1 0xA5): they show as
// U+FFFD rather than as invisible C1 control characters, so a reader sees that
// something is there, and no character ever encodes back to them.
constexpr char16_t kUndefined = 0xFFFD;
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, kUndefined, 0x201A, kUndefined, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    kUndefined, 0x2030, kUndefined, 0x2039, kUndefined, 0x00A8, 0x02C7, 0x00B8,
    kUndefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    kUndefined, 0x2122, kUndefined, 0x203A, kUndefined, 0x00AF, 0x02DB, kUndefined,
    0x00A0, kUndefined, 0x00A2, 0x00A3, 0x00A4, kUndefined, 0x00A6, 0x00A7,  // 0xA0
    0x00D8, 0x00A9, 0x0156, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00C6,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00F8, 0x00B9, 0x0157, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00E6,
    0x0104, 0x012E, 0x0100, 0x0106, 0x00C4, 0x00C5, 0x0118, 0x0112,  // 0xC0
    0x010C, 0x00C9, 0x0179, 0x0116, 0x0122, 0x0136, 0x012A, 0x013B,
    0x0160, 0x0143, 0x0145, 0x00D3, 0x014C, 0x00D5, 0x00D6, 0x00D7,  // 0xD0
    0x0172, 0x0141, 0x015A, 0x016A, 0x00DC, 0x017B, 0x017D, 0x00DF,
    0x0105, 0x012F, 0x0101, 0x0107, 0x00E4, 0x00E5, 0x0119, 0x0113,  // 0xE0
    0x010D, 0x00E9, 0x017A, 0x0117, 0x0123, 0x0137, 0x012B, 0x013C,
    0x0161, 0x0144, 0x0146, 0x00F3, 0x014D, 0x00F5, 0x00F6, 0x00F7,  // 0xF0
    0x0173, 0x0142, 0x015B, 0x016B, 0x00FC, 0x017C, 0x017E, 0x02D9,
};

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// How many bytes a lead byte announces and the range its second byte must
// fall in (this is what rules out overlong forms and surrogates).
struct LeadRule {
    std::size_t length = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
};

LeadRule lead_rule(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {};
}

// Length of the valid beginning of a character at `i` that runs into the
// end of `s` before it is complete; 0 when the bytes are not such a beginning.
std::size_t cut_character_length(std::string_view s, std::size_t i) {
    const LeadRule rule = lead_rule(static_cast<unsigned char>(s[i]));
    if (rule.length == 0) return 0;
    const std::size_t available = s.size() - i;
    if (available >= rule.length) return 0;
    for (std::size_t k = 1; k < available; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (k == 1 ? (b < rule.second_low || b > rule.second_high) : !is_continuation(b)) return 0;
    }
    return available;
}

}  // namespace

std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    const LeadRule rule = lead_rule(lead);
    if (rule.length == 0 || s.size() - i < rule.length) return 0;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    if (second < rule.second_low || second > rule.second_high) return 0;
    char32_t value = lead & (0xFF >> (rule.length + 1));
    for (std::size_t k = 1; k < rule.length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (!is_continuation(b)) return 0;
        value = (value << 6) | (b & 0x3F);
    }
    cp = value;
    return rule.length;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t cp1257_char(unsigned char byte) {
    return byte < 0x80 ? char32_t{byte} : char32_t{kHighHalf[byte - 0x80]};
}

int cp1257_byte(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp == kReplacement) return -1;
    for (std::size_t k = 0; k < kHighHalf.size(); ++k) {
        if (kHighHalf[k] == cp) return static_cast<int>(0x80 + k);
    }
    return -1;
}

unsigned char fold_cp1257(unsigned char b) {
    if (b >= 'A' && b <= 'Z') return static_cast<unsigned char>(b + 0x20);
    // The capitals of the Baltic block sit 0x20 below their small letters,
    // except × (0xD7) and ß (0xDF), which have no pair.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<unsigned char>(b + 0x20);
    if (b == 0xA8 || b == 0xAA || b == 0xAF) return static_cast<unsigned char>(b + 0x10);
    return b;
}

char32_t fold_char(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 0x20 : cp;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
    if (cp >= 0x100 && cp <= 0x17F) {
        // Latin Extended-A pairs capitals and small letters side by side; the
        // run from Ĺ to Ň and from Ź to Ž starts on an odd code point.
        if (cp == 0x130 || cp == 0x131 || cp == 0x138 || cp == 0x149 || cp == 0x17F) return cp;
        if (cp == 0x178) return 0xFF;
        const bool odd_capitals = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        const bool is_capital = odd_capitals ? (cp % 2 == 1) : (cp % 2 == 0);
        return is_capital ? cp + 1 : cp;
    }
    if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) return cp + 0x20;  // Greek
    if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;                  // Cyrillic А-Я
    if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;                  // Cyrillic Ѐ-Џ
    return cp;
}

// UTF-16 text (either byte order) as UTF-8. An unpaired surrogate becomes
// U+FFFD and an odd last byte is dropped: nothing else can be made of them.
std::string utf16_to_utf8(std::string_view bytes, bool little_endian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit_at = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return little_endian ? char32_t(a | (b << 8)) : char32_t((a << 8) | b);
    };
    const std::size_t end = bytes.size() - bytes.size() % 2;
    for (std::size_t i = 0; i < end; i += 2) {
        char32_t unit = unit_at(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 2 < end) {
            const char32_t low = unit_at(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = kReplacement;
        append_utf8(out, unit);
    }
    return out;
}

}  // namespace charset

bool is_valid_utf8(std::string_view bytes) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = charset::decode_utf8(bytes, i, cp);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string cp1257_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char c : bytes) charset::append_utf8(out, charset::cp1257_char(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> utf8_to_cp1257(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char32_t cp = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = charset::decode_utf8(utf8, i, cp);
        if (length == 0) return std::nullopt;
        const int byte = charset::cp1257_byte(cp);
        if (byte < 0) return std::nullopt;
        out += static_cast<char>(byte);
        i += length;
    }
    return out;
}

std::string decode_for_display(std::string_view bytes) {
    bool saw_multibyte = false;
    char32_t cp = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = charset::decode_utf8(bytes, i, cp);
        if (length > 0) {
            saw_multibyte = saw_multibyte || length > 1;
            i += length;
            continue;
        }
        // A reader's cut at capacity - 1 can leave the start of a UTF-8
        // character at the end. A lone lead byte after plain ASCII is just as
        // likely the last letter of a Windows-1257 text (ą, č, ė, į are all
        // lead bytes), so the tail is only taken for a cut character when the
        // text has shown itself to be UTF-8 or the tail holds more than the
        // lead byte.
        const std::size_t tail = charset::cut_character_length(bytes, i);
        if (tail > 0 && (saw_multibyte || tail > 1)) return std::string(bytes.substr(0, i));
        return cp1257_to_utf8(bytes);
    }
    return std::string(bytes);
}

}  // namespace skarvel
