// Pictures in memory: 32-bit pixels 0xAARRGGBB, rows top to bottom.
//   Pixmap   owns its pixels (decoded pictures, the headless windows)
//   Canvas   pixels drawn into in place, owned elsewhere: a window's own
//            surface or a Pixmap; rows are `stride` pixels apart. On a
//            HiDPI screen each window unit is `scale` pixels wide and high:
//            the painter takes window coordinates and draws that much larger
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/geometry.h"

namespace skarvel {

// Very large pictures' pixels come straight from the kernel, in whole 2 MB
// pages where it has them: a fresh 4000 x 3000 picture is then some twenty
// page faults instead of twelve thousand (on a virtual machine each costs
// several microseconds, more than decoding the page's pixels). The heap
// hands out fresh pages for such sizes anyway (32 MB and more are never
// reused); smaller pictures come from it and reuse its memory.
namespace pixel_memory {
inline constexpr std::size_t large = std::size_t(32) << 20;
// Under the address sanitizer every picture comes from the heap, where the
// sanitizer guards both ends of each buffer (and counts its memory as the
// rest of the program's).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool maps_large = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool maps_large = false;
#else
inline constexpr bool maps_large = true;
#endif
#else
inline constexpr bool maps_large = true;
#endif
void* allocate_large(std::size_t bytes);
void release_large(void* p, std::size_t bytes);
}  // namespace pixel_memory

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}  // NOLINT
    T* allocate(std::size_t n) {
        if (pixel_memory::maps_large && n * sizeof(T) >= pixel_memory::large)
            return static_cast<T*>(pixel_memory::allocate_large(n * sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (pixel_memory::maps_large && n * sizeof(T) >= pixel_memory::large)
            return pixel_memory::release_large(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept {
        return true;
    }
};

using PixelVector = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;

struct Pixmap {
    int width = 0;
    int height = 0;
    PixelVector pixels;  // width * height, opaque pixels have alpha 0xff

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
    int scale = 1;   // pixels per window unit, each way

    Canvas() = default;
    Canvas(std::uint32_t* p, int w, int h, int s, int units = 1)
        : pixels(p), width(w), height(h), stride(s), scale(units) {}
    // A Pixmap is drawn into the same way (not a copy: the Pixmap's own pixels).
    Canvas(Pixmap& p) : pixels(p.pixels.data()), width(p.width), height(p.height), stride(p.width) {}  // NOLINT

    // In pixels, not window units.
    std::uint32_t& at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(stride) + std::size_t(x)]; }
    Rect bounds() const { return {0, 0, width, height}; }
    // A rectangle in window units, in this canvas's pixels.
    Rect to_pixels(const Rect& r) const { return {r.x * scale, r.y * scale, r.width * scale, r.height * scale}; }
    // The whole canvas in window units.
    Rect area() const { return {0, 0, width / scale, height / scale}; }
    bool empty() const { return !pixels || width <= 0 || height <= 0; }
};

}  // namespace skarvel
