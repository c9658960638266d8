// A picture in memory: 32-bit pixels 0xAARRGGBB, rows top to bottom.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/geometry.h"

namespace skarvel {

struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, opaque pixels have alpha 0xff

    Pixmap() = default;
    Pixmap(int w, int h, std::uint32_t fill = 0xff000000u)
        : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), fill) {}

    const std::uint32_t& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    std::uint32_t& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    Rect bounds() const { return {0, 0, width, height}; }
};

}  // namespace skarvel
