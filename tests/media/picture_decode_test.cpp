// Decoding each picture format from memory: sizes and colours of small
// fixtures, and the refusals (damaged data, a format other than the extension
// says, a header claiming a size that cannot sensibly be decoded).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/media/fixture.h"
#include "toolkit/error.h"
#include "toolkit/media.h"

namespace skarvel {
namespace {

std::string fixture(const std::string& file) { return testing_fixture::media_fixture(file); }

// Overwrites two bytes in place, high byte first, as JPEG stores its sizes: 60000 (0xea60) becomes
// ea 60. The string must already reach past at + 1, since indexing doesn't grow it.
void put_be16(std::string& b, std::size_t at, unsigned v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xff);
}
// The low byte comes first here, the order GIF uses for its sizes. The same precondition holds:
// both bytes must already exist.
void put_le16(std::string& b, std::size_t at, unsigned v) {
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}
// Overwrites four existing bytes, lowest first: 65535 becomes ff ff 00 00. BMP and icon headers
// keep their sizes this way.
void put_le32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
}
std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    put_le32(s, 0, v);
    return s;
}

// Message of the PictureError that `decode` throws, or a failure.
std::string error_of(const std::function<void()>& decode) {
    // Only PictureError is caught. Any other exception leaves this function and fails the test
    // through googletest, so a wrong error type can't pass as a refusal.
    try {
        decode();
    } catch (const PictureError& e) {
        return e.what();
    }
    // ADD_FAILURE records the failure and carries on, which a function returning a value needs;
    // the ASSERT macros only work where the return type is void. The caller then compares against
    // an empty message.
    ADD_FAILURE() << "no PictureError";
    return {};
}

// Compares the four 8-bit channels one by one, so an error in one can't carry into its neighbour.
// With tolerance 12, 0xfffa0305 matches 0xffff0000 (differences 0, 5, 3 and 5), while 0xfff00000
// does not, being 15 off in red.
bool near(std::uint32_t got, std::uint32_t want, int tolerance) {
    for (int shift : {24, 16, 8, 0}) {
        const int a = int((got >> shift) & 0xff), b = int((want >> shift) & 0xff);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

// EXPECT_PRED3 reports its arguments when `near` returns false, and the streamed text adds the
// pixel in hex. The macro expands its arguments more than once, so they must have no side effects.
#define EXPECT_PIXEL_NEAR(pixmap, x, y, want, tolerance)                                                    \
    EXPECT_PRED3(near, (pixmap).at(x, y), std::uint32_t(want), tolerance)                                   \
        << "pixel " << (x) << "," << (y) << " is " << std::hex << (pixmap).at(x, y)

// googletest constructs a new fixture object for each test, so no Media instance is shared between
// tests. The name passed to `decode` matters to the refusal tests, which expect to find it in the
// message; the others can leave the default.
class Decode : public testing::Test {
protected:
    std::unique_ptr<Media> media = make_media();
    Pixmap decode(PictureFormat format, const std::string& bytes, const std::string& name = "pic") {
        return media->decode_picture(format, bytes, name);
    }
};

TEST_F(Decode, JpegVariantsGiveSizeAndColours) {
    // Baseline, progressive, CMYK (stored inverted, as Adobe software does) and grayscale.
    for (const char* file : {"two_halves.jpg", "progressive.jpg", "cmyk.jpg"}) {
        SCOPED_TRACE(file);
        const Pixmap p = decode(PictureFormat::jpeg, fixture(file));
        ASSERT_EQ(p.width, 16);
        ASSERT_EQ(p.height, 8);
        // JPEG is lossy, so colours are compared with a tolerance, and at columns 2 and 13, well
        // away from the middle where the two colours could bleed into each other.
        EXPECT_PIXEL_NEAR(p, 2, 4, 0xffff0000, 12);
        EXPECT_PIXEL_NEAR(p, 13, 4, 0xff0000ff, 12);
    }
    const Pixmap gray = decode(PictureFormat::jpeg, fixture("gray.jpg"));
    ASSERT_EQ(gray.width, 16);
    EXPECT_PIXEL_NEAR(gray, 2, 4, 0xff808080, 6);
    EXPECT_PIXEL_NEAR(gray, 13, 4, 0xffffffff, 6);
}

TEST_F(Decode, BmpKeepsRowPaddingAndOrder) {
    // 5 pixels of 3 bytes: each row is padded; rows are stored bottom-up.
    const Pixmap p = decode(PictureFormat::bmp, fixture("colors.bmp"));
    ASSERT_EQ(p.width, 5);
    ASSERT_EQ(p.height, 2);
    // A row is 15 bytes of pixels padded to 16. A decoder that ignored the padding would read the
    // second stored row one byte off and mix up its channels. BMP pixels here are exact, so no
    // tolerance is needed.
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(p.at(0, y), 0xffff0000u);
        EXPECT_EQ(p.at(2, y), 0xffff0000u);
        EXPECT_EQ(p.at(3, y), 0xff0000ffu);
        EXPECT_EQ(p.at(4, y), 0xff0000ffu);
    }
}

TEST_F(Decode, PngAndGifKeepTransparency) {
    const Pixmap png = decode(PictureFormat::png, fixture("alpha.png"));
    ASSERT_EQ(png.width, 4);
    ASSERT_EQ(png.height, 3);
    EXPECT_EQ(png.at(0, 0), 0xffff0000u);
    EXPECT_EQ(png.at(3, 1), 0xff00ff00u);
    // Only the alpha byte, the top one, is checked; the colour beneath a fully transparent pixel
    // is left open.
    EXPECT_EQ(png.at(1, 2) >> 24, 0u);

    const Pixmap gif = decode(PictureFormat::gif, fixture("transparent.gif"));
    ASSERT_EQ(gif.width, 6);
    ASSERT_EQ(gif.height, 3);
    EXPECT_EQ(gif.at(0, 0), 0xffff0000u);
    EXPECT_EQ(gif.at(5, 1), 0xff00ff00u);
    EXPECT_EQ(gif.at(2, 2) >> 24, 0u);
}

// A PNG written byte by byte, so that every colour type and depth can be
// tried without fixtures: `rows` are the filtered-free scanlines of the
// image (or of each Adam7 pass, in order, when interlaced), stored in the
// zlib stream uncompressed.
std::string png_chunk(const std::string& type, const std::string& data) {
    // The chunk's CRC-32 covers the type and the data but not the length field. It starts with all
    // bits set and is inverted at the end.
    std::uint32_t crc = 0xffffffffu;
    for (char c : type + data) {
        crc ^= static_cast<unsigned char>(c);
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)};
    };
    // The length counts the data alone: a chunk with empty data, such as IEND, has length 0 but
    // still takes 12 bytes.
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc);
}
std::string make_png(int width, int height, int depth, int color_type, const std::vector<std::string>& rows,
                     const std::string& palette = {}, const std::string& trns = {}, bool interlaced = false) {
    // Width and height are four-byte big-endian fields, of which only the lowest byte is written,
    // so each side must be at most 255. Bytes 10 and 11, the compression and filter methods, stay
    // 0.
    std::string header(13, '\0');
    header[3] = char(width);
    header[7] = char(height);
    header[8] = char(depth);
    header[9] = char(color_type);
    header[12] = char(interlaced);
    std::string raw;
    for (const std::string& row : rows) raw += '\0' + row;  // filter: none
    // Adler-32 of the uncompressed data, which includes the filter byte put before each row.
    std::uint32_t a = 1, b = 0;
    for (char c : raw) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = b << 16 | a;
    // A stored deflate block has a 16-bit length, so the rows with their filter bytes must not
    // exceed 65535 bytes altogether.
    const auto n = static_cast<std::uint16_t>(raw.size());
    // Two bytes of zlib header, then 01 for a final, stored block, then the length and its
    // complement, both low byte first. Two rows of 3 bytes make 8 bytes with their filter bytes,
    // giving 08 00 f7 ff.
    std::string zlib = std::string("\x78\x01\x01", 3) + char(n & 0xff) + char(n >> 8) + char(~n & 0xff) +
                       char((~n >> 8) & 0xff) + raw;
    // The checksum goes high byte first, unlike the block length before it.
    for (int shift : {24, 16, 8, 0}) zlib += char((adler >> shift) & 0xff);
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header);
    // PNG requires PLTE before tRNS and both before IDAT. An empty argument leaves its chunk out
    // altogether.
    if (!palette.empty()) png += png_chunk("PLTE", palette);
    if (!trns.empty()) png += png_chunk("tRNS", trns);
    return png + png_chunk("IDAT", zlib) + png_chunk("IEND", "");
}

TEST_F(Decode, PngOfEveryColourTypeGivesColoursAndTransparency) {
    using S = std::string;
    // Lengths are spelled out because a zero byte would otherwise end the literal early. In the
    // 2-bit case, 0x18 is 00 01 10 and two spare bits, so indices 0, 1, 2. A tRNS shorter than the
    // palette leaves the remaining indices opaque, as green is in the first case.
    const S palette("\xff\x00\x00\x00\x00\xff\x00\xff\x00", 9);  // red, blue, green
    // Expected values are alpha, red, green, blue, with colour not multiplied by alpha: grey 0x20
    // at alpha 0x80 is 0x80202020. Grey of 4 bits is scaled to the full range (8 becomes 0x88),
    // and 16-bit samples keep their high byte (0x1200 becomes 0x12). Transparent pixels must keep
    // their colour here too.
    const struct {
        const char* what;
        std::string png;
        std::vector<std::uint32_t> want;  // 3 x 2 pixels, row by row
    } cases[] = {
        {"palette, one index transparent",
         make_png(3, 2, 8, 3, {S("\0\1\2", 3), S("\2\1\0", 3)}, palette, S("\xff\x00", 2)),
         {0xffff0000, 0x000000ff, 0xff00ff00, 0xff00ff00, 0x000000ff, 0xffff0000}},
        {"palette of 2 bits, one index half transparent",
         make_png(3, 2, 2, 3, {S("\x18", 1), S("\x90", 1)}, palette, S("\xff\xff\x80", 3)),
         {0xffff0000, 0xff0000ff, 0x8000ff00, 0x8000ff00, 0xff0000ff, 0xffff0000}},
        {"grey of 4 bits", make_png(3, 2, 4, 0, {S("\x0f\x80", 2), S("\xf0\x00", 2)}),
         {0xff000000, 0xffffffff, 0xff888888, 0xffffffff, 0xff000000, 0xff000000}},
        {"grey with a transparent value", make_png(3, 2, 8, 0, {S("\x20\x40\x20", 3), S("\x00\xff\x20", 3)}, {},
                                                   S("\x00\x20", 2)),
         {0x00202020, 0xff404040, 0x00202020, 0xff000000, 0xffffffff, 0x00202020}},
        {"grey and alpha", make_png(3, 2, 8, 4, {S("\x10\xff\x20\x80\x30\x00", 6), S("\x40\x40\x50\xff\x60\xff", 6)}),
         {0xff101010, 0x80202020, 0x00303030, 0x40404040, 0xff505050, 0xff606060}},
        {"RGB of 16 bits", make_png(3, 2, 16, 2, {S("\xff\x01\x00\x02\x00\x03" "\x12\x00\x34\x00\x56\x00"
                                                     "\x00\x00\x00\x00\xff\xff", 18),
                                                   S(18, '\xff')}),
         {0xffff0000, 0xff123456, 0xff0000ff, 0xffffffff, 0xffffffff, 0xffffffff}},
        {"RGB with a transparent colour",
         make_png(3, 2, 8, 2, {S("\x01\x02\x03\x04\x05\x06\x01\x02\x03", 9), S(9, '\0')}, {},
                  S("\x00\x01\x00\x02\x00\x03", 6)),
         {0x00010203, 0xff040506, 0x00010203, 0xff000000, 0xff000000, 0xff000000}},
        // Adam7 on 3 x 2: pass 1 has (0,0), pass 2 none, pass 3 none, pass
        // 4 (2,0), pass 5 none, pass 6 (1,0), pass 7 row 1 whole.
        {"RGBA, interlaced",
         make_png(3, 2, 8, 6,
                  {S("\x11\x22\x33\xff", 4), S("\x44\x55\x66\x80", 4), S("\x77\x88\x99\x00", 4),
                   S("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12)},
                  {}, {}, true),
         {0xff112233, 0x00778899, 0x80445566, 0x04010203, 0x08050607, 0x0c090a0b}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Pixmap p = decode(PictureFormat::png, c.png, "p.png");
        // The size is asserted first, so that the loop below doesn't ask for pixels outside a
        // smaller picture. Index 5 there is column 2, row 1.
        ASSERT_EQ(p.width, 3);
        ASSERT_EQ(p.height, 2);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(p.at(i % 3, i / 3), c.want[i]) << "pixel " << i % 3 << "," << i / 3 << " is " << std::hex
                                                    << p.at(i % 3, i / 3);
    }
}

TEST_F(Decode, IconShowsItsLargestPicture) {
    // 16x16 green (1 bit) and 32x32 whose left half is red, right half clear.
    const Pixmap p = decode(PictureFormat::ico, fixture("two_sizes.ico"));
    ASSERT_EQ(p.width, 32);
    ASSERT_EQ(p.height, 32);
    EXPECT_EQ(p.at(3, 3), 0xffff0000u);
    EXPECT_EQ(p.at(3, 30), 0xffff0000u);
    EXPECT_EQ(p.at(20, 10) >> 24, 0u);
}

// A 2x2 icon of 24-bit colours, the way icons were made before alpha: the
// mask makes the top-right pixel transparent.
std::string old_style_icon() {
    // The height is doubled because the colour rows and the mask rows count together: 2 + 2 = 4.
    std::string dib = le32(40) + le32(2) + le32(4);  // header size, width, twice the height
    // One plane and 24 bits per pixel, then six zero fields that bring the header to the 40 bytes
    // it declares.
    dib += std::string("\x01\x00\x18\x00", 4) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
    // Colour rows, bottom-up, 6 bytes padded to 8: blue, white / red, green.
    dib += std::string("\xff\x00\x00\xff\xff\xff\x00\x00", 8);
    dib += std::string("\x00\x00\xff\x00\xff\x00\x00\x00", 8);
    // Mask rows, bottom-up, padded to 4 bytes: bottom row opaque, top-right clear.
    dib += std::string("\x00\x00\x00\x00", 4);
    // 0x40 is binary 01000000: the leftmost pixel is opaque and the second one clear. Being the
    // last row stored, it is the top one.
    dib += std::string("\x40\x00\x00\x00", 4);
    std::string ico = std::string("\0\0\1\0\1\0", 6);
    // The directory entry repeats the size and depth, then gives the byte count of the picture and
    // its offset: 6 bytes of file header plus this 16-byte entry make 22.
    ico += std::string("\x02\x02\x00\x00\x01\x00\x18\x00", 8) + le32(std::uint32_t(dib.size())) + le32(22);
    return ico + dib;
}

TEST_F(Decode, IconMaskAndPngEntries) {
    const Pixmap old = decode(PictureFormat::ico, old_style_icon());
    ASSERT_EQ(old.width, 2);
    ASSERT_EQ(old.height, 2);
    EXPECT_EQ(old.at(0, 0), 0xffff0000u);
    EXPECT_EQ(old.at(1, 0) >> 24, 0u);
    EXPECT_EQ(old.at(0, 1), 0xff0000ffu);
    EXPECT_EQ(old.at(1, 1), 0xffffffffu);

    // An icon whose one picture is stored as a PNG.
    const std::string png = fixture("alpha.png");
    std::string ico = std::string("\0\0\1\0\1\0", 6);
    // Same layout as in `old_style_icon`, with 4 x 3 pixels and 32 bits. The picture again starts
    // at 22, directly after the entry.
    ico += std::string("\x04\x03\x00\x00\x01\x00\x20\x00", 8) + le32(std::uint32_t(png.size())) + le32(22);
    const Pixmap p = decode(PictureFormat::ico, ico + png);
    ASSERT_EQ(p.width, 4);
    EXPECT_EQ(p.at(3, 1), 0xff00ff00u);
}

TEST_F(Decode, DamagedJpegIsReported) {
    const std::string good = fixture("two_halves.jpg");
    const std::string truncated = good.substr(0, good.size() * 2 / 3);
    // rfind with position 0 can match only at the very start, so it returns 0 exactly when the
    // message has this prefix. The detail in the parentheses is not pinned down.
    EXPECT_EQ(error_of([&] { decode(PictureFormat::jpeg, truncated, "cut.jpg"); })
                  .rfind("Damaged picture in file cut.jpg (", 0),
              0u);

    // A restart marker in the middle of the scan, where none can be.
    std::string corrupt = good;
    const std::size_t scan = corrupt.find("\xff\xda");
    ASSERT_NE(scan, std::string::npos);
    // The segment length is big-endian and counts its own two bytes but not the marker, so this is
    // the first byte of compressed data. A length of 12 would give scan + 14. The casts keep bytes
    // above 0x7f from turning negative.
    const std::size_t data = scan + 2 + ((unsigned char)corrupt[scan + 2] << 8 | (unsigned char)corrupt[scan + 3]);
    corrupt[data + 4] = '\xff';
    corrupt[data + 5] = '\xd3';
    const std::string message = error_of([&] { decode(PictureFormat::jpeg, corrupt, "bad.jpg"); });
    EXPECT_EQ(message.rfind("Damaged picture in file bad.jpg (", 0), 0u) << message;

    // Only the start of a header.
    EXPECT_EQ(error_of([&] { decode(PictureFormat::jpeg, good.substr(0, 20), "head.jpg"); })
                  .rfind("Damaged picture in file head.jpg (", 0),
              0u);
}

TEST_F(Decode, DamagedPngAndBmpAreReported) {
    const std::string png = fixture("alpha.png");
    // The match is at the chunk type, so cutting 10 bytes later keeps the type and six bytes of
    // the compressed data.
    const std::size_t pixels = png.find("IDAT");
    // Without this, a failed search would wrap around: npos + 10 is 9, and the cut would land in
    // the file's first bytes instead.
    ASSERT_NE(pixels, std::string::npos);
    EXPECT_EQ(error_of([&] { decode(PictureFormat::png, png.substr(0, pixels + 10), "cut.png"); })
                  .rfind("Damaged picture in file cut.png (", 0),
              0u);
    const std::string bmp = fixture("colors.bmp");
    for (std::size_t cut : {20, 64})  // in the header, in the pixels
        EXPECT_EQ(error_of([&] { decode(PictureFormat::bmp, bmp.substr(0, cut), "cut.bmp"); })
                      .rfind("Damaged picture in file cut.bmp (", 0),
                  0u)
            << cut;
}

TEST_F(Decode, EmptyOrOtherFormatIsRefused) {
    const std::string jpeg = fixture("two_halves.jpg"), png = fixture("alpha.png");
    // Emptiness has its own message, distinct from that for a wrong format. The last case has a
    // GIF-like start but a version that is neither 87a nor 89a.
    struct Case {
        PictureFormat format;
        std::string bytes;
        std::string name;
        std::string message;
    } cases[] = {
        {PictureFormat::jpeg, "", "e.jpg", "File e.jpg is empty"},
        {PictureFormat::png, "", "e.png", "File e.png is empty"},
        {PictureFormat::ico, "", "e.ico", "File e.ico is empty"},
        {PictureFormat::jpeg, png, "a.jpg", "File a.jpg is not a JPEG picture"},
        {PictureFormat::png, jpeg, "a.png", "File a.png is not a PNG picture"},
        {PictureFormat::bmp, png, "a.bmp", "File a.bmp is not a BMP picture"},
        {PictureFormat::gif, jpeg, "a.gif", "File a.gif is not a GIF picture"},
        {PictureFormat::ico, jpeg, "a.ico", "File a.ico is not an icon"},
        {PictureFormat::gif, "GIF90a", "b.gif", "File b.gif is not a GIF picture"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_of([&] { decode(c.format, c.bytes, c.name); }), c.message);
}

TEST_F(Decode, HugeHeaderIsRefusedBeforeDecoding) {
    std::string jpeg = fixture("two_halves.jpg");
    // ff c0 opens the baseline frame header. Two marker bytes, two of length and one of precision
    // come first, which puts the height at 5 and the width at 7.
    const std::size_t sof = jpeg.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    // The JPEG library itself stops at 65500 a side.
    put_be16(jpeg, sof + 5, 60000);  // height
    put_be16(jpeg, sof + 7, 60000);  // width

    std::string png = fixture("alpha.png");
    // The signature (8), chunk length (4) and type (4) put width and height at byte 16. The
    // chunk's CRC is not updated and no longer matches, yet the size message is expected, so the
    // size has to be refused ahead of any complaint about the CRC.
    png.replace(16, 8, std::string("\x00\x00\xff\xff\x00\x00\xff\xff", 8));

    std::string bmp = fixture("colors.bmp");
    // Width and height follow the 14-byte file header and the 4-byte size of the info header.
    put_le32(bmp, 18, 65535);
    put_le32(bmp, 22, 65535);

    // The screen is small, the image inside claims the huge size.
    std::string gif = fixture("transparent.gif");
    // A comma opens an image descriptor. The search starts after the 13 bytes of signature and
    // screen descriptor, and relies on the fixture having no other comma byte before the
    // descriptor. Left and top take four bytes, so the width is at 5 and the height at 7.
    const std::size_t image = gif.find(',', 13);
    ASSERT_NE(image, std::string::npos);
    put_le16(gif, image + 5, 65535);
    put_le16(gif, image + 7, 65535);

    std::string ico = fixture("two_sizes.ico");
    const std::size_t dib = 0xd6;  // offset of the 32x32 picture
    put_le32(ico, dib + 4, 65535);
    // The stored height covers picture and mask, so 131070 must be reported as 65535.
    put_le32(ico, dib + 8, 2 * 65535);

    const std::string refusal = " is too large (65535 x 65535 pixels)";
    EXPECT_EQ(error_of([&] { decode(PictureFormat::jpeg, jpeg, "h.jpg"); }),
              "Picture in file h.jpg is too large (60000 x 60000 pixels)");
    EXPECT_EQ(error_of([&] { decode(PictureFormat::png, png, "h.png"); }), "Picture in file h.png" + refusal);
    EXPECT_EQ(error_of([&] { decode(PictureFormat::bmp, bmp, "h.bmp"); }), "Picture in file h.bmp" + refusal);
    EXPECT_EQ(error_of([&] { decode(PictureFormat::gif, gif, "h.gif"); }), "Picture in file h.gif" + refusal);
    EXPECT_EQ(error_of([&] { decode(PictureFormat::ico, ico, "h.ico"); }), "Picture in file h.ico" + refusal);
}

TEST_F(Decode, SizeLimitsAreInclusive) {
    // A 24-bit bitmap of w x h pixels, all black.
    auto bitmap = [](std::int32_t w, std::int32_t h, bool with_pixels) {
        // Rounds the row up to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16.
        const std::uint32_t row = (std::uint32_t(w) * 3 + 3) / 4 * 4;
        std::string b = "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(std::uint32_t(w)) +
                        le32(std::uint32_t(h)) + std::string("\x01\x00\x18\x00", 4) + std::string(24, '\0');
        // Pixels can be left out because the refusals below must come from the header alone. They
        // may be asked for only with a positive height, as a negative one would turn into a huge
        // count here.
        if (with_pixels) b += std::string(std::size_t(row) * std::uint32_t(h), '\0');
        return b;
    };
    // A side of exactly max_picture_side is accepted; one pixel more, 16385, is refused just
    // below.
    const Pixmap widest = decode(PictureFormat::bmp, bitmap(max_picture_side, 1, true));
    EXPECT_EQ(widest.width, max_picture_side);
    EXPECT_EQ(error_of([&] { decode(PictureFormat::bmp, bitmap(max_picture_side + 1, 1, false), "w.bmp"); }),
              "Picture in file w.bmp is too large (16385 x 1 pixels)");
    // Both sides are under the side limit, so it is the pixel count, 100020001, that gets this
    // refused. The negative height marks a bitmap stored top-down, and the message must show it
    // without the sign.
    EXPECT_EQ(error_of([&] { decode(PictureFormat::bmp, bitmap(10001, -10001, false), "p.bmp"); }),
              "Picture in file p.bmp is too large (10001 x 10001 pixels)");
}

// Metafiles: tests/media/metafile_test.cpp.

}  // namespace
}  // namespace skarvel
