// Our own decoder for the plainest JPEGs, the kind the program carries
// inside it: baseline or extended sequential Huffman coding, 8 bits, one
// component (grey) or three (YCbCr) none of which is subsampled. On Windows
// it spares the first frame setting up COM and Windows Imaging for the
// browser's pictures. Its pixels are libjpeg's to the level: the same
// integer inverse DCT and the same fixed-point colour conversion.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/geometry.h"
#include "toolkit/pixmap.h"

namespace skarvel::media_detail {

class PlainJpeg {
public:
    // The headers of a JPEG of this kind, read up to its scan; nothing for a
    // JPEG of any other kind or headers that are not sound, which the
    // system's decoder is then given (it decodes what this one leaves, and
    // words its refusals as before). `bytes` must outlive the object. The
    // size is not checked against the limits: the caller does that.
    static std::optional<PlainJpeg> open(std::string_view bytes);
    PlainJpeg(PlainJpeg&&) noexcept;
    ~PlainJpeg();

    Size size() const;
    // Decodes from the top, handing on each of the first `rows` rows
    // (0xAARRGGBB, the picture's width) as its row of blocks is done, no
    // more than that row of blocks held; false as soon as the scan is found
    // not whole and sound (the rows handed on before stand).
    bool decode(int rows, const std::function<void(int y, const std::uint32_t* pixels)>& row) const;

private:
    struct Headers;
    explicit PlainJpeg(std::unique_ptr<const Headers> headers);
    std::unique_ptr<const Headers> headers_;
};

// The whole picture, or nothing where PlainJpeg leaves it; a size over the
// limits of media.h is refused as every decoder refuses it (PictureError
// naming `name`).
std::optional<Pixmap> decode_plain_jpeg(std::string_view bytes, const std::string& name);

}  // namespace skarvel::media_detail
