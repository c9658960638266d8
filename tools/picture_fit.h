// An author's pictures made to fit the controls that show them: read with
// the program's own decoders, scaled with its own resizer.
#pragma once

#include <filesystem>
#include <string>

#include "toolkit/media.h"

namespace skarvel::tool {

// Reads a picture file of any kind the program shows (chosen by its
// extension, as the program chooses). Throws std::runtime_error with a
// message for the author: not a picture the program reads, a folder,
// missing, damaged.
Pixmap read_picture(Media& media, const std::filesystem::path& file);

// Scaled to cover `size` (no gap on either side), then cut to it at the
// centre: a screenshot of another shape loses its edges, never shows a border.
Pixmap cover_and_crop(const Pixmap& picture, Size size);

}  // namespace skarvel::tool
