// Character helpers shared by the catalogue's readers (not part of its public face).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace skarvel::charset {

inline constexpr char32_t kReplacement = U'\uFFFD';

// Decodes one strictly valid UTF-8 character at `i` (no overlong forms, no
// surrogates, nothing past U+10FFFF). Returns its length, or 0 when the bytes
// at `i` are not a valid character.
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp);

void append_utf8(std::string& out, char32_t cp);

// UTF-16 text (either byte order) as UTF-8; an unpaired surrogate becomes
// U+FFFD and an odd last byte is dropped.
std::string utf16_to_utf8(std::string_view bytes, bool little_endian);

// The character a Windows-1257 byte stands for; U+FFFD for the bytes the code
// page leaves undefined.
char32_t cp1257_char(unsigned char byte);

// The Windows-1257 byte for a character, or -1 when it has none.
int cp1257_byte(char32_t cp);

// Lower case of a Windows-1257 byte: ASCII letters and the Baltic letters
// of the code page (Ą/ą ... Ž/ž, Ø/ø, Ŗ/ŗ, Æ/æ).
unsigned char fold_cp1257(unsigned char byte);

// Simple lower case of a character for Latin-1, Latin Extended-A (every
// Baltic letter), Greek and Cyrillic; any other character is its own fold.
char32_t fold_char(char32_t cp);

}  // namespace skarvel::charset
