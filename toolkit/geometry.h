// Points, sizes, rectangles and colours of the window layer.
#pragma once

#include <algorithm>
#include <cstdint>

namespace skarvel {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// How a line of text sits in its box.
enum class Alignment { left, center, right };

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    // A negative width or height counts as empty too, not only zero.
    bool empty() const { return width <= 0 || height <= 0; }
    // The right and bottom edges are outside: {0, 0, 10, 10} contains (9, 9) but not (10, 9), so
    // rectangles side by side share no point.
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
    // An empty r counts as covered wherever it lies, even by a rectangle that is itself empty.
    bool covers(const Rect& r) const {
        return r.empty() || (r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom());
    }
    // Rectangles that merely touch do not overlap: {0, 0, 10, 10} and {10, 0, 5, 5} give l = 10
    // and r = 10, hence the default empty rectangle at the origin.
    Rect intersect(const Rect& o) const {
        int l = std::max(x, o.x), t = std::max(y, o.y);
        int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
    // The bounding box of both, gaps included: {0, 0, 2, 2} and {8, 8, 2, 2} give {0, 0, 10, 10}.
    // An empty side is ignored, position and all, so a default Rect can start a running union
    // without dragging in the origin.
    Rect unite(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        int l = std::min(x, o.x), t = std::min(y, o.y);
        int r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {l, t, r - l, b - t};
    }
};

// 0xRRGGBB.
struct Color {
    std::uint32_t rgb = 0;
    static constexpr Color from_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return Color{(std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b};
    }
    // A Windows COLORREF stores red in the low byte: 3811870 is red 30, green 42, blue 58.
    static constexpr Color from_colorref(std::uint32_t c) {
        return from_rgb(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
    }
    std::uint8_t r() const { return (rgb >> 16) & 0xff; }
    std::uint8_t g() const { return (rgb >> 8) & 0xff; }
    std::uint8_t b() const { return rgb & 0xff; }
    bool operator==(const Color&) const = default;
};

namespace colors {
inline constexpr Color button_face = Color::from_rgb(0xd4, 0xd0, 0xc8);
inline constexpr Color window_text = Color::from_rgb(0, 0, 0);
inline constexpr Color white = Color::from_rgb(0xff, 0xff, 0xff);
inline constexpr Color red = Color::from_rgb(0xff, 0, 0);
}  // namespace colors

}  // namespace skarvel
