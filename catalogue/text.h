// Catalogue texts are bytes in the collection's code page; the window shows UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skarvel {

// Valid UTF-8 is shown as it is; anything else is Windows-1257 (Baltic). A
// value whose last UTF-8 character was cut short by the capacity shows
// without the broken tail. A single lead byte at the end after plain ASCII
// is read as the Windows-1257 letter it also is (ą, č, ė, į ...): the tail
// is dropped only when the text holds another UTF-8 character or the tail
// has more than its lead byte. Bytes the code page leaves undefined show
// as U+FFFD.
std::string decode_for_display(std::string_view bytes);

std::string cp1257_to_utf8(std::string_view bytes);

// Windows-1257 bytes for a UTF-8 text, or nullopt when a character has no place in it.
std::optional<std::string> utf8_to_cp1257(std::string_view utf8);

bool is_valid_utf8(std::string_view bytes);

}  // namespace skarvel
