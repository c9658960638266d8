// Pictures in memory: 32-bit pixels 0xAARRGGBB, rows top to bottom.
//   Pixmap   owns its pixels (decoded pictures, the headless windows)
//   Canvas   pixels drawn into in place, owned elsewhere: a window's own
//            surface or a Pixmap; rows are `stride` pixels apart
#pragma once

#include <cstddef>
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

struct Canvas {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // pixels from one row to the next

    Canvas() = default;
    Canvas(std::uint32_t* p, int w, int h, int s) : pixels(p), width(w), height(h), stride(s) {}
    // A Pixmap is drawn into the same way (not a copy: the Pixmap's own pixels).
    Canvas(Pixmap& p) : pixels(p.pixels.data()), width(p.width), height(p.height), stride(p.width) {}  // NOLINT

    std::uint32_t& at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(stride) + std::size_t(x)]; }
    Rect bounds() const { return {0, 0, width, height}; }
    bool empty() const { return !pixels || width <= 0 || height <= 0; }
};

}  // namespace skarvel
