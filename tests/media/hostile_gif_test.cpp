// GIF files made to hurt the decoder, found by fuzzing. The loader whose
// rules the program keeps follows the links of its string table onto a fixed
// stack, and picks the image to show by its own walk over the file's blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/media/fixture.h"
#include "toolkit/error.h"
#include "toolkit/media.h"

namespace skarvel {
namespace {

std::string fixture(const std::string& file) { return testing_fixture::media_fixture(file); }

std::string refusal(Media& media, const std::string& bytes, const std::string& name) {
    try {
        const Pixmap p = media.decode_picture(PictureFormat::gif, bytes, name);
        return "decoded " + std::to_string(p.width) + " x " + std::to_string(p.height);
    } catch (const PictureError& e) {
        return e.what();
    }
}

TEST(HostileGif, CodesThatLinkTheTableInALoopAreRefused) {
    // A 96 x 3 image whose LZW codes name entries not made yet. The decoder
    // would push the loop onto its stack without end, over the heap after
    // it: an invalid free under the sanitizers, a crash without them.
    const std::string looping(
        "GIF89a\x06\x00\x00\x00\x00\x00\xff"
        ",\x00\x00\x00\x00\x60\x00\x03\x00\x00"
        "\x02\x07\x84\xad\xad\xad\xad\x8d\xb6",
        32);
    const auto media = make_media();
    EXPECT_EQ(refusal(*media, looping, "screens\\loop.gif"),
              "Damaged picture in file screens\\loop.gif (its picture data is corrupt)");
    // Sound data of the same shape still decodes.
    const Pixmap sound = media->decode_picture(PictureFormat::gif, fixture("transparent.gif"), "ok.gif");
    EXPECT_EQ(sound.width, 6);
    EXPECT_EQ(sound.height, 3);
}

TEST(HostileGif, TheSizeCheckedIsThatOfTheImageTheDecoderReads) {
    const std::string gif = fixture("transparent.gif");
    const std::size_t first = gif.find(',', 13);
    ASSERT_NE(first, std::string::npos);
    const std::string head = gif.substr(0, first);
    std::string huge = gif.substr(first);
    huge[5] = huge[6] = huge[7] = huge[8] = '\xff';  // 65535 x 65535

    const std::string small_descriptor(",\x00\x00\x00\x00\x06\x00\x03\x00\x00", 10);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        // The decoder cannot start an image with codes over 12 bits, passes
        // over it and decodes the next one.
        {"skipped image", head + small_descriptor + "\x0d" + huge},
        // A graphic control extension whose first block is empty: the
        // decoder takes the next length byte as one more block of it, so the
        // small image inside is no image to it.
        {"image inside an extension", head + std::string("!\xf9\x00\x0b", 4) + small_descriptor + "\x02" +
                                          std::string(1, '\0') + huge},
    };
    const auto media = make_media();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Refused from the header: decoding first and looking at the size
        // afterwards takes minutes and gigabytes for this picture.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(refusal(*media, c.bytes, "h.gif"), "Picture in file h.gif is too large (65535 x 65535 pixels)");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
}

}  // namespace
}  // namespace skarvel
