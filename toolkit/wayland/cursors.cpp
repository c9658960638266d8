/*
 * Turns text drawings of two pointers into pixmaps at a whole-number scale. cursor_image picks a
 * drawing with its hotspot, and draw sizes the pixmap from the longest row, then fills a square of
 * pixels for each X or o and leaves the rest clear.
 */
#include "toolkit/wayland/cursors.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace skarvel::wayland {

namespace {

// X: outline (black), o: inside (white), anything else: clear.
constexpr const char* arrow[] = {
    "X",
    "XX",
    "XoX",
    "XooX",
    "XoooX",
    "XooooX",
    "XoooooX",
    "XooooooX",
    "XoooooooX",
    "XooooooooX",
    "XoooooooooX",
    "XooooooXXXXX",
    "XoooXooX",
    "XooX.XooX",
    "XoX..XooX",
    "XX....XooX",
    "X.....XooX",
    ".......XooX",
    ".......XXX",
};
constexpr Point arrow_hotspot{0, 0};

constexpr const char* hand[] = {
    "......XX",
    ".....XooX",
    ".....XooX",
    ".....XooX",
    ".....XooX",
    ".....XooXXX",
    ".....XooXooXXX",
    ".....XooXooXooXX",
    ".XX..XooXooXooXoX",
    "XooX.XoooooooooooX",
    "XoooXXoooooooooooX",
    ".XooooooooooooooX",
    "..XoooooooooooooX",
    "..XooooooooooooX",
    "...XoooooooooooX",
    "...XooooooooooX",
    "....XooooooooX",
    "....XooooooooX",
    "....XXXXXXXXXX",
};
// The first white pixel of the fingertip, counted in the drawing; at scale 2 it becomes 12, 2.
constexpr Point hand_hotspot{6, 1};

template <std::size_t rows>
CursorImage draw(const char* const (&drawing)[rows], Point hotspot, int scale) {
    std::size_t width = 0;
    // Rows end where their drawing does, so the longest sets the width: 12 for the arrow, a 24 by
    // 38 pixmap at scale 2.
    for (const char* row : drawing) width = std::max(width, std::strlen(row));
    CursorImage image{Pixmap(int(width) * scale, int(rows) * scale, 0u), {hotspot.x * scale, hotspot.y * scale}};
    for (std::size_t y = 0; y < rows; ++y)
        for (std::size_t x = 0; drawing[y][x]; ++x) {
            const char c = drawing[y][x];
            if (c != 'X' && c != 'o') continue;
            const std::uint32_t colour = c == 'X' ? 0xff000000u : 0xffffffffu;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    image.pixels.at(int(x) * scale + dx, int(y) * scale + dy) = colour;
        }
    return image;
}

}  // namespace

CursorImage cursor_image(CursorShape shape, int scale) {
    // A scale of 0 or less counts as 1, so the pixmap has a size.
    scale = std::max(1, scale);
    return shape == CursorShape::hand ? draw(hand, hand_hotspot, scale) : draw(arrow, arrow_hotspot, scale);
}

}  // namespace skarvel::wayland
