// Which image of a GIF file is shown, and whether its data is sound.
//
// Collections were made for a loader whose rules the program keeps: it shows
// the first image its walk over the blocks reaches, passing over images whose
// data it cannot start, takes the transparent colour from the last graphic
// control extension before it, and shows what it decoded of data cut short.
// Its LZW decoder also followed the links of its string table onto a fixed
// stack without a bound: codes that name entries not made yet can link
// entries in a loop, and such data is refused. So the image is found and
// decoded dry here, with the same table and stack but no pixels, and then
// giflib decodes its pixels (toolkit/linux/gif.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/pixmap.h"

namespace skarvel::media_detail {

struct GifImage {
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::size_t descriptor = 0;  // offset of its ',' (image separator)
    std::size_t data = 0;        // offset of its LZW code size byte
    int transparent = -1;        // the transparent colour index, or -1
};

// The image that is shown, or nullopt when there is none.
std::optional<GifImage> gif_image_to_decode(std::string_view gif);

// False when decoding `image` would overflow the decoder's stack.
bool gif_decodes_within_bounds(std::string_view gif, const GifImage& image);

// The row stored after `row`, or -1 after the last. Interlaced images store
// every 8th row from 0, every 8th from 4, every 4th from 2, then every 2nd
// from 1; `pass` counts those, starting at 0.
int next_gif_row(int row, int& pass, const GifImage& image);

class ShownRows;

// Puts the rows of `image` (which gif_image_to_decode found and
// gif_decodes_within_bounds passed) into `rows`, as 0xAARRGGBB with the
// transparent colour at alpha 0, and gives colour 0, which the rows the data
// does not reach show. Throws PictureError naming `name` when the file
// cannot be read at all or is too complex to draw.
std::uint32_t decode_gif_image(std::string_view gif, const GifImage& image, const std::string& name, ShownRows& rows);

}  // namespace skarvel::media_detail
