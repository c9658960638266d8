// Loading a picture file the way the old toolkit did: the decoder chosen by
// the extension, the name resolved as written for Windows, and its two
// messages word for word.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/media.h"
#include "toolkit/pixmap.h"

namespace skarvel {

// jpg, jpeg, bmp, ico, png, gif, wmf, emf in any letter case.
std::optional<PictureFormat> picture_format_for_extension(std::string_view ext);

// The text after the last '.', unless a '\', '/' or ':' follows that dot;
// empty when there is none.
std::string picture_extension(std::string_view name);

// What loading `name` reports when its extension names no format:
// "Unknown picture file extension (.EXT)", or, for a name that ends in a
// dot, that it has no extension at all.
std::string unknown_extension_message(std::string_view name);

// Throws PictureError: unknown_extension_message(name) for an
// extension no decoder takes, "Cannot open file NAME" (NAME as passed) for a
// name that does not lead to a readable file, or the decoder's message.
// Decodes no more of the picture than `shown` says is shown.
Pixmap load_picture_file(Media& media, const std::string& name, const PictureShown& shown = {});

}  // namespace skarvel
