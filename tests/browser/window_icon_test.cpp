#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/startup.h"
#include "toolkit/media.h"

namespace skarvel {
namespace {

// The stored pixels are made from the 64-pixel PNG by the asset script; a PNG
// redrawn without them going along would give the window a stale icon.
TEST(WindowIcon, StoredPixelsAreThoseOfTheIconPicture) {
    const std::string path = std::string(SKARVEL_SOURCE_DIR) + "/assets/icons/skarvel-64.png";
    std::ifstream in(path, std::ios::binary);
    const std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(png.empty()) << path;
    const Pixmap expected = make_media()->decode_picture(PictureFormat::png, png, path);

    const Pixmap icon = window_icon();
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.height, 64);
    ASSERT_EQ(expected.width, 64);
    int differing = 0;
    for (std::size_t i = 0; i < icon.pixels.size(); ++i) differing += icon.pixels[i] != expected.pixels[i];
    EXPECT_EQ(differing, 0);
    // Not blank: the corners are see-through, the middle is not.
    EXPECT_EQ(icon.at(0, 0) >> 24, 0u);
    EXPECT_EQ(icon.at(32, 32) >> 24, 0xffu);
}

}  // namespace
}  // namespace skarvel
