// Very large pictures' pixels: their own mappings, starting on a 2 MB boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "toolkit/pixmap.h"

namespace skarvel {
namespace {

TEST(PixelMemory, LargePicturesKeepTheirPixelsApartAndSmallOnesComeFromTheHeap) {
    // Sizes around the threshold, and ones that end inside a page and inside
    // a 2 MB page, made and dropped in an order that would show a mapping
    // given back too long or too short.
    const std::vector<Size> sizes = {{2048, 4095}, {2048, 4096}, {4001, 2099}, {4096, 3073}, {3, 5600000}, {7, 5}};
    std::vector<Pixmap> kept;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        kept.emplace_back(sizes[i].width, sizes[i].height, 0xff000000u | std::uint32_t(i));
        Pixmap passing(sizes[i].width, sizes[i].height, 0xffffffffu);  // made and released between them
        passing.at(passing.width - 1, passing.height - 1) = 0;
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Pixmap& p = kept[i];
        const bool large = p.pixels.size() * 4 >= pixel_memory::large;
        EXPECT_EQ(large, i >= 1 && i <= 4) << i;
        if (large && pixel_memory::maps_large) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p.pixels.data()) % (2u << 20), 0u) << i;
        std::size_t wrong = 0;
        for (std::uint32_t px : p.pixels) wrong += px != (0xff000000u | std::uint32_t(i));
        EXPECT_EQ(wrong, 0u) << i;
    }
    // Copies and moves keep their own pixels.
    Pixmap copy = kept[2];
    kept[2] = Pixmap(10, 10);
    Pixmap moved = std::move(copy);
    EXPECT_EQ(moved.at(4000, 2098), 0xff000002u);
    EXPECT_EQ(kept[2].pixels.size(), 100u);
}

}  // namespace
}  // namespace skarvel
