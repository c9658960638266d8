// Our decoder of plain JPEGs (the Windows program's, for the pictures it
// carries) against the Linux program's decoder: the same pixels to the level
// for every picture it takes, and nothing for what it leaves to the system's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "toolkit/error.h"
#include "toolkit/media.h"
#include "toolkit/media/jpeg_plain.h"

namespace skarvel {
namespace {

using media_detail::decode_plain_jpeg;

// Edges, gradients and grain in every channel, so that a pixel or a level
// off shows.
std::vector<unsigned char> test_pixels(int width, int height, int channels) {
    std::vector<unsigned char> pixels(std::size_t(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                // The product wraps in 32-bit unsigned arithmetic and the shift keeps its top six
                // bits, so the grain is 0 to 63 and the same on every run.
                const unsigned grain = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u ^ unsigned(c) * 977u) >> 26;
                // A checkerboard of cells 5 wide and 3 high: (4,0) gives 0, (5,0) gives 1 and
                // (5,3) gives 0 again. The cells do not line up with the 8 x 8 blocks of a JPEG,
                // so edges fall inside blocks.
                const int edge = ((x / 5) ^ (y / 3)) & 1;
                // Channels are interleaved, as libjpeg takes its rows. The sum wraps at 256, which
                // adds further hard jumps to the gradients.
                pixels[(std::size_t(y) * width + x) * channels + c] =
                    static_cast<unsigned char>((x * 5 + y * (c + 2) + edge * 150 + int(grain)) & 0xff);
            }
    return pixels;
}

// The tests fill this by position, so the order of the fields is part of every case table.
struct Made {
    const char* what;
    int width, height;
    int components;       // 1 grey, 3 colour
    int subsampled;       // 1: colour at half width and height
    bool progressive;
    int restart_interval;  // in blocks; 0 none
    int quality;
};

// Through libjpeg, which sets every one of these.
std::string make_jpeg(const Made& m) {
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    // The error handler has to be in place before the encoder is created, since creating it can
    // already report an error. The standard handler ends the process on a fatal one, so no failure
    // returns to this function.
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it as it grows; `out` and `size` are final only
    // after jpeg_finish_compress.
    jpeg_mem_dest(&encoder, &out, &size);
    encoder.image_width = JDIMENSION(m.width);
    encoder.image_height = JDIMENSION(m.height);
    encoder.input_components = m.components;
    encoder.in_color_space = m.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They also overwrite sampling
    // and scan settings, so everything below has to come after.
    jpeg_set_defaults(&encoder);
    // TRUE keeps quantizers within the 255 of baseline JPEG. At quality 5 the tables are scaled
    // tenfold: an entry of 16 becomes 160, while 99 would become 990 and is held at 255.
    jpeg_set_quality(&encoder, m.quality, TRUE);
    // libjpeg's default for colour is a brightness component sampled 2 x 2, so full-size colour
    // has to be asked for by setting every factor to 1.
    for (int c = 0; c < encoder.num_components; ++c)
        encoder.comp_info[c].h_samp_factor = encoder.comp_info[c].v_samp_factor = c == 0 && m.subsampled ? 2 : 1;
    if (m.progressive) jpeg_simple_progression(&encoder);
    encoder.restart_interval = unsigned(m.restart_interval);
    jpeg_start_compress(&encoder, TRUE);
    const std::vector<unsigned char> pixels = test_pixels(m.width, m.height, m.components);
    // jpeg_write_scanlines advances next_scanline itself. The const_cast is there because JSAMPROW
    // is not const; the encoder only reads the row.
    while (encoder.next_scanline < encoder.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) +
                       std::size_t(encoder.next_scanline) * std::size_t(m.width) * std::size_t(m.components);
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    // Copied before the free: destroying the encoder leaves the memory destination's buffer to the
    // caller.
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

// A file that cannot be opened gives an empty string, which the caller has to check for.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first pixel that differs, or "" when every one is the same.
std::string first_difference(const Pixmap& ours, const Pixmap& theirs) {
    // Sizes come first, because the loop below uses one pair of coordinates for both pictures.
    if (ours.width != theirs.width || ours.height != theirs.height)
        return std::to_string(ours.width) + "x" + std::to_string(ours.height) + " against " +
               std::to_string(theirs.width) + "x" + std::to_string(theirs.height);
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x)
            if (ours.at(x, y) != theirs.at(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "at %d,%d: %08x against %08x", x, y, ours.at(x, y), theirs.at(x, y));
                return text;
            }
    return "";
}

class PlainJpeg : public testing::Test {
protected:
    std::unique_ptr<Media> media = make_media();

    // A failed ASSERT leaves only this helper, so a caller's loop goes on to its next picture; it
    // also keeps the empty optional from being dereferenced below.
    void expect_same_as_linux(const std::string& bytes, const std::string& what) {
        const std::optional<Pixmap> ours = decode_plain_jpeg(bytes, what);
        ASSERT_TRUE(ours) << what << " was left to the system's decoder";
        EXPECT_EQ(first_difference(*ours, media->decode_picture(PictureFormat::jpeg, bytes, what)), "") << what;
    }
};

TEST_F(PlainJpeg, TheStoredPicturesAreTheLinuxProgramsPixels) {
    for (const char* name : {"fonas.jpg", "skarvel.jpg", "aprasas.jpg", "strip.jpg", "credit.jpg", "demo.jpg",
                             "shareware.jpg", "patch.jpg", "software.jpg", "video.jpg"}) {
        const std::string bytes = file_bytes(std::string(SKARVEL_SOURCE_DIR) + "/assets/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        expect_same_as_linux(bytes, name);
    }
}

TEST_F(PlainJpeg, PlainKindsAreTheLinuxProgramsPixels) {
    // Sizes and intervals are chosen together. 13 x 7 fills two blocks across and one down, both
    // partly. 41 x 33 is six blocks across, so a restart after seven falls one block into the
    // second row.
    const Made cases[] = {
        {"one pixel", 1, 1, 3, 0, false, 0, 90},
        {"partial blocks at the right and bottom", 13, 7, 3, 0, false, 0, 90},
        {"fine quantization (levels clamped at both ends)", 64, 48, 3, 0, false, 0, 100},
        {"coarse quantization (long runs of zeros)", 96, 40, 3, 0, false, 0, 5},
        {"grey", 203, 61, 1, 0, false, 0, 85},
        {"a restart after every block", 40, 30, 3, 0, false, 1, 90},
        {"a restart every 7 blocks, over the edge of a row", 41, 33, 3, 0, false, 7, 75},
    };
    for (const Made& m : cases) expect_same_as_linux(make_jpeg(m), m.what);
}

TEST_F(PlainJpeg, RowsAreHandedOnTopDownNoFurtherThanAsked) {
    const std::string bytes = make_jpeg({"rows", 37, 29, 3, 0, false, 0, 90});
    const std::optional<Pixmap> whole = decode_plain_jpeg(bytes, "rows.jpg");
    ASSERT_TRUE(whole);
    const std::optional<media_detail::PlainJpeg> plain = media_detail::PlainJpeg::open(bytes);
    ASSERT_TRUE(plain);
    // Blocks are 8 rows high: 1 and 11 stop inside a row of blocks, 8 at the end of one, 29 is the
    // full height and 40 is past it, where 29 rows are expected. The one opened picture serves all
    // five calls, so each decode has to start again from the top.
    for (const int asked : {1, 8, 11, 29, 40}) {
        std::vector<int> handed;
        bool same = true;
        EXPECT_TRUE(plain->decode(asked, [&](int y, const std::uint32_t* pixels) {
            handed.push_back(y);
            // Compares a full row of 37 pixels, relying on a Pixmap's row being contiguous.
            same = same && std::equal(pixels, pixels + 37, &whole->at(0, y));
        })) << asked;
        ASSERT_EQ(int(handed.size()), std::min(asked, 29)) << asked;
        for (std::size_t i = 0; i < handed.size(); ++i) EXPECT_EQ(handed[i], int(i)) << asked;
        EXPECT_TRUE(same) << asked;
    }
}

TEST_F(PlainJpeg, OtherKindsAreLeftToTheSystem) {
    const Made cases[] = {
        {"subsampled colour", 64, 48, 3, 1, false, 0, 90},
        {"progressive", 64, 48, 3, 0, true, 0, 90},
    };
    for (const Made& m : cases) {
        const std::string bytes = make_jpeg(m);
        ASSERT_FALSE(bytes.empty()) << m.what;
        EXPECT_FALSE(decode_plain_jpeg(bytes, m.what)) << m.what;
    }
}

TEST_F(PlainJpeg, DamagedScansAreLeftToTheSystem) {
    // 64 x 64 is 64 blocks, so an interval of 4 puts 15 restart markers in the scan, numbered 0 to
    // 7 in turn.
    const std::string whole = make_jpeg({"restarts", 64, 64, 3, 0, false, 4, 90});
    // Inside a scan a data byte ff is followed by 00, so the last ff da is the marker that starts
    // the scan.
    const std::size_t scan = whole.rfind("\xff\xda", std::string::npos);
    ASSERT_NE(scan, std::string::npos);
    // Cut in the middle of the scan: the end marker comes too soon.
    std::string cut = whole.substr(0, scan + (whole.size() - scan) / 2);
    cut += "\xff\xd9";
    EXPECT_FALSE(decode_plain_jpeg(cut, "cut.jpg"));
    // A restart marker out of turn.
    std::string misnumbered = whole;
    // ff d1 is the second restart marker; making it d5 breaks the count while the bits around it
    // stay intact.
    const std::size_t restart = misnumbered.find("\xff\xd1", scan);
    ASSERT_NE(restart, std::string::npos);
    misnumbered[restart + 1] = char(0xd5);
    EXPECT_FALSE(decode_plain_jpeg(misnumbered, "misnumbered.jpg"));
    // A restart marker missing: the next interval's bits run on.
    std::string missing = whole;
    // `restart` still holds here, since the change above kept the length and was made to another
    // copy.
    missing.erase(restart, 2);
    EXPECT_FALSE(decode_plain_jpeg(missing, "missing.jpg"));
    // No scan at all.
    EXPECT_FALSE(decode_plain_jpeg(whole.substr(0, scan), "headers.jpg"));
}

TEST_F(PlainJpeg, ASizeOverTheLimitsIsRefusedAsEveryDecoderRefusesIt) {
    std::string bytes = make_jpeg({"small", 16, 16, 3, 0, false, 0, 90});
    // After the two marker bytes come a two-byte length and one byte of precision, so height and
    // width are the four bytes from offset 5.
    const std::size_t frame = bytes.find("\xff\xc0");
    ASSERT_NE(frame, std::string::npos);
    // Height and width 65535 each.
    for (std::size_t at = frame + 5; at < frame + 9; ++at) bytes[at] = char(0xff);
    // An exception, not an empty result: an oversized picture is refused outright instead of being
    // left to another decoder.
    EXPECT_THROW(decode_plain_jpeg(bytes, "huge.jpg"), PictureError);
}

}  // namespace
}  // namespace skarvel
