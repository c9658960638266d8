// A GIF file read the way SDL_image (2.6) reads it, without decoding it.
//
// SDL_image trusts a GIF in two ways that a damaged or hostile file can turn
// against us. It decodes the first image its own walk over the blocks
// reaches, passing over images whose data it cannot start, so only the same
// walk tells which image's size to check. And its LZW decoder follows the
// links of its string table onto a fixed stack without a bound: codes that
// name entries not made yet can link entries in a loop, and it then writes
// past the stack into the heap until the program crashes. So the image it
// will decode is first decoded dry here, with the same table and stack but
// no pixels, and refused when the stack would overflow.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace skarvel::media_detail {

struct GifImage {
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::size_t data = 0;  // offset of its LZW code size byte
};

// The image SDL_image would decode, or nullopt when it would find none.
std::optional<GifImage> gif_image_to_decode(std::string_view gif);

// False when decoding `image` would overflow the decoder's stack.
bool gif_decodes_within_bounds(std::string_view gif, const GifImage& image);

}  // namespace skarvel::media_detail
