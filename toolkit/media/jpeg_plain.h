// Our own decoder for the plainest JPEGs, the kind the program carries
// inside it: baseline or extended sequential Huffman coding, 8 bits, one
// component (grey) or three (YCbCr) none of which is subsampled. On Windows
// it spares the first frame setting up COM and Windows Imaging for the
// browser's pictures. Its pixels are libjpeg's to the level: the same
// integer inverse DCT and the same fixed-point colour conversion.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/pixmap.h"

namespace skarvel::media_detail {

// The whole picture, or nothing for a JPEG of any other kind or one that is
// not whole and sound, which the system's decoder is then given (it decodes
// what this one leaves, and words its refusals as before). A size over the
// limits of media.h is refused as every decoder refuses it (PictureError
// naming `name`).
std::optional<Pixmap> decode_plain_jpeg(std::string_view bytes, const std::string& name);

}  // namespace skarvel::media_detail
