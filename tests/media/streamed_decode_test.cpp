// PNG, GIF and BMP are decoded row by row into what is shown: the pixels
// must be exactly those of the whole picture decoded, then cut or scaled;
// the whole picture must be the pixels written; and a picture whose header
// claims a huge size stays within its work budget and a small memory.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/error.h"
#include "toolkit/media.h"

namespace skarvel {
namespace {

// Edges, gradients and grain in every channel; alpha varies where asked.
std::uint32_t pattern(int x, int y, bool alpha) {
    // The multiplications wrap in 32 bits and the shift keeps the top five bits, so the grain is 0
    // to 31 and changes from one pixel to the next.
    const unsigned grain = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 27;
    // Turns over every 7 columns and every 5 rows, steps that match no byte or block size, so a
    // picture shifted by one row or column does not compare equal.
    const unsigned edge = ((x / 7) ^ (y / 5)) & 1;
    // Each channel is cut to eight bits here; a larger value would spill into the channel above it
    // when the four are packed.
    const std::uint32_t r = (x * 3 + edge * 90 + grain) & 0xff, g = (y * 2 + grain * 3) & 0xff,
                        b = (x + y + edge * 40) & 0xff;
    // With alpha asked for, a pixel is either fully clear or 128 to 255: (0, 0) gives 0 and (1, 0)
    // gives 129. Clear pixels keep their colour, and the tests compare that too.
    const std::uint32_t a = alpha ? ((x * 5 + y * 3) % 7 == 0 ? 0 : 128 + (x + y) % 128) : 0xff;
    return a << 24 | r << 16 | g << 8 | b;
}

// Palette pictures: 16 colours, in blocks and stripes.
int pattern_index(int x, int y) { return ((x / 3) + (y / 2) * 5 + (x * y) % 3) % 16; }
// Takes indices 0 to 15 only, since from 16 on the red part would run into the alpha byte; callers
// reduce the index first. Red alone differs for each index, so no two colours are equal. Index 3
// gives red 48, green 228, blue 111: 0xff30e46f.
std::uint32_t palette_colour(int i) { return 0xff000000u | std::uint32_t(i * 16) << 16 | std::uint32_t(255 - i * 9) << 8 | std::uint32_t(i * 37 % 256); }

// Appends the low `bytes` bytes of v, lowest first, and drops the rest: 300 in two bytes becomes
// 2c 01. GIF and BMP headers both store their numbers this way.
void put_le(std::string& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(char((v >> (8 * i)) & 0xff));
}

// --- PNG through libpng ---

void png_append(png_structp png, png_bytep data, png_size_t length) {
    // libpng hands back the pointer given to png_set_write_fn, here the string that make_png
    // returns, so the file grows in place as libpng writes it.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

enum class PngKind { rgba, rgb, palette, grey16 };

// Encodes the pattern with libpng, so the decoder is checked against an independent writer. The
// rows always hold the picture in plain order, and libpng does the interlacing.
std::string make_png(int width, int height, PngKind kind, bool interlaced) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, png_append, nullptr);
    // The level changes the time taken and the file's size, never the pixels; some tests write
    // about 20 million of them.
    png_set_compression_level(png, 1);
    const int type = kind == PngKind::rgba ? PNG_COLOR_TYPE_RGBA : kind == PngKind::rgb ? PNG_COLOR_TYPE_RGB
                     : kind == PngKind::palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), kind == PngKind::grey16 ? 16 : 8, type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    png_byte alphas[16];
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t c = palette_colour(i);
        colours[i] = {png_byte(c >> 16), png_byte(c >> 8), png_byte(c)};
        // Index 3 is the clear one, which the palette case in pictures() has to name as well.
        alphas[i] = png_byte(i == 3 ? 0 : 255);
    }
    // The palette and its alphas must be set before png_write_info, which writes the chunks that
    // come ahead of the image data.
    if (kind == PngKind::palette) {
        png_set_PLTE(png, info, colours, 16);
        png_set_tRNS(png, info, alphas, 16, nullptr);
    }
    png_write_info(png, info);
    // Counts bytes for a pixel rather than channels: 16-bit grey has one channel but takes 2.
    const int channels = kind == PngKind::rgba ? 4 : kind == PngKind::rgb ? 3 : kind == PngKind::grey16 ? 2 : 1;
    std::vector<png_byte> image(std::size_t(width) * height * channels);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // The row pointers point into `image`, which therefore must not be resized until the
        // picture is written.
        rows[std::size_t(y)] = &image[std::size_t(y) * width * channels];
        for (int x = 0; x < width; ++x) {
            png_bytep p = rows[std::size_t(y)] + std::size_t(x) * channels;
            const std::uint32_t c = pattern(x, y, kind == PngKind::rgba);
            if (kind == PngKind::palette) {
                p[0] = png_byte(pattern_index(x, y));
            } else if (kind == PngKind::grey16) {
                // PNG stores 16-bit samples high byte first. The sample is the low half of the
                // pattern's colour, so its high byte is the pattern's green, and that is the grey
                // the test expects once the picture is brought down to 8 bits.
                p[0] = png_byte(c >> 8);
                p[1] = png_byte(c);
            } else {
                // The file wants red, green, blue and then alpha, while the pattern holds alpha in
                // its top byte.
                p[0] = png_byte(c >> 16);
                p[1] = png_byte(c >> 8);
                p[2] = png_byte(c);
                if (channels == 4) p[3] = png_byte(c >> 24);
            }
        }
    }
    // Needs all rows at once, because for an interlaced picture libpng goes over them again for
    // each pass.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// --- GIF: codes of 9 bits, the table cleared before it would grow ---

std::string make_gif(int width, int height, bool interlaced, int transparent) {
    // Builds the file by hand: header, colour map, an optional block for the clear index, then one
    // image covering the whole screen. A negative `transparent` leaves that block out.
    std::string b = "GIF89a";
    put_le(b, std::uint32_t(width), 2);
    put_le(b, std::uint32_t(height), 2);
    b += "\xf7";  // a global map of 256 colours
    // The length is given because a plain literal would end at its first zero byte and append
    // nothing.
    b += std::string("\0\0", 2);
    for (int i = 0; i < 256; ++i) {
        // The map has 256 entries but the pattern uses only the first 16; the rest repeat them.
        const std::uint32_t c = palette_colour(i % 16);
        b.push_back(char(c >> 16));
        b.push_back(char(c >> 8));
        b.push_back(char(c));
    }
    if (transparent >= 0) {
        // The fourth byte's lowest bit says that a clear index follows the two bytes of delay; the
        // closing zero ends the block.
        b += std::string("\x21\xf9\x04\x01\0\0", 6);
        b.push_back(char(transparent));
        b.push_back('\0');
    }
    b += ",";
    put_le(b, 0, 2);
    put_le(b, 0, 2);
    put_le(b, std::uint32_t(width), 2);
    put_le(b, std::uint32_t(height), 2);
    b.push_back(interlaced ? '\x40' : '\0');
    // Pixel codes are based on 8 bits, which makes 256 the clear code, 257 the end code, and the
    // first code width 9 bits.
    b.push_back('\x08');
    std::vector<int> order;
    // Interlaced rows are sent in four passes. For a height of 10 the order is 0 8, then 4, then 2
    // 6, then 1 3 5 7 9, so each row comes exactly once.
    if (interlaced) {
        for (int start : {0, 4, 2, 1})
            for (int y = start; y < height; y += start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2) order.push_back(y);
    } else {
        for (int y = 0; y < height; ++y) order.push_back(y);
    }
    std::string data;
    std::uint32_t bits = 0;
    int count = 0, since_clear = 0;
    // Packs 9-bit codes lowest bit first. Fewer than 8 bits are left between calls, so `bits`
    // never holds more than 16. The first code, 256, puts out a zero byte and leaves a single 1
    // bit waiting.
    const auto code = [&](int c) {
        bits |= std::uint32_t(c) << count;
        count += 9;
        while (count >= 8) {
            data.push_back(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    // The stream starts with a clear code, so the decoder begins with an empty table.
    code(256);
    for (int y : order)
        for (int x = 0; x < width; ++x) {
            // At most 249 pixel codes follow a clear. The decoder adds an entry for each of them
            // but the first, from 258 on, so it ends at 506 entries, short of the 512 at which
            // codes would widen to 10 bits. Every pixel can then be sent as its own plain 9-bit
            // code.
            if (++since_clear == 250) {
                code(256);
                since_clear = 1;
            }
            code(pattern_index(x, y));
        }
    code(257);
    // The last bits go out in a byte filled up with zeros; without it the end code would be cut.
    if (count) data.push_back(char(bits & 0xff));
    // The data is carried in blocks of at most 255 bytes, since the length in front of each is a
    // single byte.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        b.push_back(char(block.size()));
        b += block;
    }
    // An empty block ends the image data, and the semicolon ends the file.
    b += std::string("\0;", 2);
    return b;
}

// --- BMP ---

enum class BmpKind { bits1, bits4, bits8, bits16, bits24, bits32, rle8, rle4 };

// Encodes one row, mixing both forms that run-length BMPs allow, so that the decoder meets each.
// `four` packs two indices in a byte. The row always closes with its end-of-line mark and is not
// padded to the stride.
std::string rle_row(const std::vector<int>& indices, bool four) {
    std::string out;
    std::size_t x = 0;
    while (x < indices.size()) {
        // A run stops at 255 because its count is one byte.
        std::size_t run = 1;
        // RLE4 runs alternate two indices; equal ones make a plain run.
        while (x + run < indices.size() && run < 255 && indices[x + run] == indices[x]) ++run;
        // Written as count and value: four pixels of index 5 become 04 05 in RLE8 and 04 55 in
        // RLE4. Short runs take this form too where they reach the row's end or fewer than three
        // pixels are left, because an absolute run cannot be that short.
        if (run >= 3 || x + run == indices.size() || indices.size() - x < 3) {
            out.push_back(char(run));
            out.push_back(char(four ? (indices[x] << 4 | indices[x]) : indices[x]));
            x += run;
            continue;
        }
        // An absolute run of the next few indices.
        const std::size_t n = std::min<std::size_t>(indices.size() - x, 7);
        if (n < 3) {
            out.push_back(char(1));
            out.push_back(char(four ? (indices[x] << 4 | indices[x]) : indices[x]));
            ++x;
            continue;
        }
        // A zero count followed by 0, 1 or 2 is an escape (end of line, end of picture, move), so
        // an absolute run has to hold at least 3 indices. In RLE8 the indices 1 2 3 4 become 00 04
        // 01 02 03 04.
        out.push_back('\0');
        out.push_back(char(n));
        std::string bytes;
        // RLE4 puts the first index of a pair in the high half of the byte and the second in the
        // low half: 1 2 3 gives 12 30.
        for (std::size_t i = 0; i < n; ++i) {
            if (!four) bytes.push_back(char(indices[x + i]));
            else if (i % 2 == 0) bytes.push_back(char(indices[x + i] << 4));
            else bytes.back() = char(bytes.back() | indices[x + i]);
        }
        // Absolute runs are filled up to an even number of bytes. Seven RLE8 indices take 8 bytes,
        // and five RLE4 indices take 4. The count does not include the filler.
        if (bytes.size() % 2) bytes.push_back('\0');
        out += bytes;
        x += n;
    }
    out += std::string("\0\0", 2);
    return out;
}

// Collects the pixel rows first, since the header has to state their size, then puts the headers
// and the palette in front of them.
std::string make_bmp(int width, int height, BmpKind kind, bool top_down) {
    const int bits = kind == BmpKind::bits1 ? 1 : kind == BmpKind::bits4 || kind == BmpKind::rle4 ? 4
                     : kind == BmpKind::bits8 || kind == BmpKind::rle8 ? 8 : kind == BmpKind::bits16 ? 16
                     : kind == BmpKind::bits24 ? 24 : 32;
    const int compression = kind == BmpKind::rle8 ? 1 : kind == BmpKind::rle4 ? 2 : 0;
    const int colours = bits <= 8 ? 1 << bits : 0;
    std::string pixels;
    // Rows are padded to a multiple of 4 bytes: 61 pixels of 24 bits need 183 bytes and take 184.
    const int stride = (width * bits + 31) / 32 * 4;
    for (int row = 0; row < height; ++row) {
        // BMP stores the bottom row first unless it is marked top-down, so in a picture 43 rows
        // high the first row stored is y = 42.
        const int y = top_down ? row : height - 1 - row;
        std::vector<int> indices;
        // Kinds without a palette have 0 colours; taking at least 1 avoids dividing by zero, and
        // their indices go unused. With 1 bit the index is brought down to 0 or 1, as pictures()
        // expects.
        for (int x = 0; x < width; ++x) indices.push_back(pattern_index(x, y) % std::max(colours, 1));
        if (compression) {
            pixels += rle_row(indices, compression == 2);
            continue;
        }
        std::string line(std::size_t(stride), '\0');
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = pattern(x, y, bits == 32);
            if (bits <= 8) {
                const int per_byte = 8 / bits;
                // The leftmost pixel sits in the highest bits of its byte. With 4 bits the shifts
                // are 4 and 0, with 1 bit they run from 7 down to 0, and with 8 bits the shift is
                // 0.
                line[std::size_t(x / per_byte)] =
                    char(line[std::size_t(x / per_byte)] | indices[std::size_t(x)] << (8 - bits * (x % per_byte + 1)));
            } else if (bits == 16) {
                // Keeps the top five bits of each channel, red highest and the top bit unused. The
                // three bits lost are why the expected colour goes through widen5.
                const std::uint32_t v = ((c >> 19) & 0x1f) << 10 | ((c >> 11) & 0x1f) << 5 | ((c >> 3) & 0x1f);
                line[std::size_t(x) * 2] = char(v);
                line[std::size_t(x) * 2 + 1] = char(v >> 8);
            } else {
                // Lowest byte first gives blue, green, red, and alpha as the fourth byte in the
                // 32-bit kind.
                for (int i = 0; i < bits / 8; ++i) line[std::size_t(x) * (bits / 8) + i] = char(c >> (8 * i));
            }
        }
        pixels += line;
    }
    // The end-of-picture mark, after the last row's own end-of-line mark.
    if (compression) pixels += std::string("\0\1", 2);
    std::string b = "BM";
    // The pixels start after the file header of 14 bytes, the info header of 40 and 4 bytes for
    // each colour: at 1078 for an 8-bit picture.
    const std::uint32_t offset = 14 + 40 + 4 * std::uint32_t(colours);
    put_le(b, offset + std::uint32_t(pixels.size()), 4);
    put_le(b, 0, 4);
    put_le(b, offset, 4);
    put_le(b, 40, 4);
    put_le(b, std::uint32_t(width), 4);
    // A negative height is how the file says that its rows run from the top down.
    put_le(b, std::uint32_t(top_down ? -height : height), 4);
    put_le(b, 1, 2);
    put_le(b, std::uint32_t(bits), 2);
    put_le(b, std::uint32_t(compression), 4);
    put_le(b, std::uint32_t(pixels.size()), 4);
    put_le(b, 2835, 4);
    put_le(b, 2835, 4);
    put_le(b, std::uint32_t(colours), 4);
    put_le(b, 0, 4);
    // Palette entries are blue, green, red and a reserved byte; the mask leaves that byte zero.
    // Colours past the first 16 repeat them.
    for (int i = 0; i < colours; ++i) put_le(b, palette_colour(i % 16) & 0xffffff, 4);
    return b + pixels;
}

// The colour a lossless picture of each kind holds at (x, y), as decoded.
using Expected = std::function<std::uint32_t(int x, int y)>;

// Gives the 8-bit value expected from a channel stored in five bits. The top three bits are
// repeated at the bottom, so the ends of the range are kept: 31 becomes 255, 16 becomes 132, and 0
// stays 0.
std::uint32_t widen5(std::uint32_t c, int shift) {
    const std::uint32_t v = (c >> (shift + 3)) & 0x1f;
    return v << 3 | v >> 2;
}

struct Case {
    std::string what;
    PictureFormat format;
    std::string bytes;
    Expected expected;
};

// Makes 24 files of one size: five kinds plain and interlaced, six BMP kinds in both row orders,
// and the two RLE kinds bottom-up only, as BMP does not allow compressed rows from the top down.
std::vector<Case> pictures(int width, int height) {
    std::vector<Case> cases;
    // The functions returned here and by `indexed` capture by value, because they are called after
    // pictures() has returned.
    const auto direct = [](bool alpha) { return [alpha](int x, int y) { return pattern(x, y, alpha); }; };
    const auto indexed = [](int colours, int transparent) {
        return [colours, transparent](int x, int y) {
            const int i = pattern_index(x, y) % colours;
            const std::uint32_t c = palette_colour(i);
            // The clear index keeps its colour and loses only its alpha. A `transparent` of -1
            // matches no index, so every pixel is opaque.
            return i == transparent ? c & 0x00ffffffu : c;
        };
    };
    for (bool interlaced : {false, true}) {
        const std::string how = interlaced ? " interlaced" : "";
        cases.push_back({"PNG RGBA" + how, PictureFormat::png, make_png(width, height, PngKind::rgba, interlaced), direct(true)});
        cases.push_back({"PNG RGB" + how, PictureFormat::png, make_png(width, height, PngKind::rgb, interlaced), direct(false)});
        cases.push_back({"PNG palette" + how, PictureFormat::png, make_png(width, height, PngKind::palette, interlaced),
                         indexed(16, 3)});
        cases.push_back({"PNG grey 16" + how, PictureFormat::png, make_png(width, height, PngKind::grey16, interlaced),
                         [](int x, int y) { const std::uint32_t v = (pattern(x, y, false) >> 8) & 0xff; return 0xff000000u | v << 16 | v << 8 | v; }});
        // The 5 is given twice, to the writer and to the expected colours, and the two must agree.
        cases.push_back({"GIF" + how, PictureFormat::gif, make_gif(width, height, interlaced, 5), indexed(16, 5)});
    }
    for (bool top_down : {false, true}) {
        const std::string how = top_down ? " top-down" : "";
        cases.push_back({"BMP 1" + how, PictureFormat::bmp, make_bmp(width, height, BmpKind::bits1, top_down), indexed(2, -1)});
        cases.push_back({"BMP 4" + how, PictureFormat::bmp, make_bmp(width, height, BmpKind::bits4, top_down), indexed(16, -1)});
        // Expects 16 colours, not 256, since the pattern's indices stop at 15.
        cases.push_back({"BMP 8" + how, PictureFormat::bmp, make_bmp(width, height, BmpKind::bits8, top_down), indexed(16, -1)});
        cases.push_back({"BMP 16" + how, PictureFormat::bmp, make_bmp(width, height, BmpKind::bits16, top_down),
                         [](int x, int y) { const std::uint32_t c = pattern(x, y, false); return 0xff000000u | widen5(c, 16) << 16 | widen5(c, 8) << 8 | widen5(c, 0); }});
        cases.push_back({"BMP 24" + how, PictureFormat::bmp, make_bmp(width, height, BmpKind::bits24, top_down), direct(false)});
        cases.push_back({"BMP 32" + how, PictureFormat::bmp, make_bmp(width, height, BmpKind::bits32, top_down), direct(true)});
    }
    cases.push_back({"BMP RLE8", PictureFormat::bmp, make_bmp(width, height, BmpKind::rle8, false), indexed(16, -1)});
    cases.push_back({"BMP RLE4", PictureFormat::bmp, make_bmp(width, height, BmpKind::rle4, false), indexed(16, -1)});
    return cases;
}

// Catches PictureError alone; any other exception goes on to fail the test. The text returned when
// nothing is thrown can match none of the messages expected.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const PictureError& e) {
        return e.what();
    }
    return "(no error)";
}

class Streamed : public testing::Test {
protected:
    std::unique_ptr<Media> media = make_media();
};

TEST_F(Streamed, WholePictureIsThePixelsWritten) {
    // 61 is a multiple of neither 2 nor 8, so rows of 1 and 4 bits end within a byte and 24-bit
    // rows need padding.
    for (const Case& c : pictures(61, 43)) {
        SCOPED_TRACE(c.what);
        // make_png returns an empty string when libpng reports an error.
        ASSERT_FALSE(c.bytes.empty());
        const Pixmap p = media->decode_picture(c.format, c.bytes, "p");
        ASSERT_EQ(p.width, 61);
        ASSERT_EQ(p.height, 43);
        // Only the first three wrong pixels of a picture are reported; one bad row would otherwise
        // flood the log.
        int wrong = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y) != c.expected(x, y) && ++wrong <= 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << p.at(x, y) << " not " << c.expected(x, y);
    }
}

TEST_F(Streamed, PartOrFitIsTheWholePictureCutOrScaled) {
    // Covers a single pixel, the full width, sizes larger than the picture, which leave it whole,
    // and a fit one pixel smaller each way, where nearly every pixel shown mixes several of the
    // picture's.
    const PictureShown shown[] = {
        {{220, 165}, {}}, {{17, 9}, {}}, {{1, 1}, {}}, {{500, 500}, {}}, {{301, 2}, {}},
        {{}, {64, 48}}, {{}, {33, 70}}, {{}, {7, 3}}, {{}, {1000, 1000}}, {{}, {300, 202}},
    };
    for (const Case& c : pictures(301, 203)) {
        SCOPED_TRACE(c.what);
        const Pixmap whole = media->decode_picture(c.format, c.bytes, "p");
        for (const PictureShown& s : shown) {
            SCOPED_TRACE(testing::Message() << "part " << s.top_left.width << "x" << s.top_left.height << ", fit "
                                            << s.fit.width << "x" << s.fit.height);
            // A part is asked for when top_left has a width; otherwise the entry is a fit.
            const Pixmap expected = s.top_left.width ? crop_top_left(whole, s.top_left) : shrink_to_fit(whole, s.fit);
            const Pixmap streamed = media->decode_picture(c.format, c.bytes, "p", s);
            ASSERT_EQ(streamed.width, expected.width);
            ASSERT_EQ(streamed.height, expected.height);
            // Exact equality: scaling row by row has to give the same sums and rounding as
            // shrink_to_fit does on the whole picture. A change to one has to be made in the
            // other.
            EXPECT_TRUE(streamed.pixels == expected.pixels);
        }
    }
}

// A part of a picture cut short below it shows; the whole is damaged.
TEST_F(Streamed, DataCutBelowThePartShows) {
    // The part needs 20 of 2000 rows, so half the file holds far more than enough.
    const std::string png = make_png(301, 2000, PngKind::rgb, false);
    const std::string cut = png.substr(0, png.size() / 2);
    const Pixmap part = media->decode_picture(PictureFormat::png, cut, "cut.png", {{40, 20}, {}});
    EXPECT_TRUE(part.pixels == crop_top_left(media->decode_picture(PictureFormat::png, png, "p"), {40, 20}).pixels);
    // Compares only the beginning of the message and leaves the reason in brackets open.
    EXPECT_EQ(error_of([&] { media->decode_picture(PictureFormat::png, cut, "cut.png"); }).rfind("Damaged picture in file cut.png (", 0), 0u);
    // Has to be top-down: bottom-up, the rows shown would be the last in the file and lost in the
    // cut. Half of it holds 101 whole rows of 904 bytes, well past the 20 shown.
    const std::string bmp = make_bmp(301, 203, BmpKind::bits24, true);
    EXPECT_NO_THROW(media->decode_picture(PictureFormat::bmp, bmp.substr(0, bmp.size() / 2), "cut.bmp", {{40, 20}, {}}));
    EXPECT_EQ(error_of([&] { media->decode_picture(PictureFormat::bmp, bmp.substr(0, bmp.size() / 2), "cut.bmp"); }),
              "Damaged picture in file cut.bmp (the file ends early)");
}

// A file in memory that counts how far it was read, and fails past `fail_at`.
class CountingFile final : public PictureStream {
public:
    // By default the limit is a position that no file reaches, so reading never fails.
    explicit CountingFile(std::string bytes, std::size_t fail_at = std::string::npos)
        : bytes_(std::move(bytes)), fail_at_(fail_at) {}
    std::size_t read(char* into, std::size_t size) override {
        // Looks at where a read starts, not where it ends: one that starts before the limit
        // succeeds even if it runs past it. read_rest does not look at the limit.
        if (at_ >= fail_at_) throw PictureError("Cannot open file p.png");
        // At the end of the file this is 0, which tells the decoder that nothing is left.
        const std::size_t n = std::min(size, bytes_.size() - at_);
        std::memcpy(into, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    std::string read_rest() override {
        std::string rest = bytes_.substr(at_);
        at_ = bytes_.size();
        return rest;
    }
    std::size_t read_so_far() const { return at_; }

private:
    std::string bytes_;
    std::size_t at_ = 0;
    std::size_t fail_at_;
};

// A PNG read from its file gives the pixels it gives from memory, and a
// screenshot of a tall picture reads the file no further than its rows (and
// the piece of the file they end in); an interlaced one needs all of it.
TEST_F(Streamed, PngFromAFileReadsOnlyTheRowsShown) {
    for (const Case& c : pictures(301, 203)) {
        if (c.format != PictureFormat::png) continue;
        for (const PictureShown& s : {PictureShown{{220, 165}, {}}, PictureShown{{17, 9}, {}},
                                      PictureShown{{500, 500}, {}}, PictureShown{{}, {64, 48}}, PictureShown{}}) {
            SCOPED_TRACE(testing::Message() << c.what << ", part " << s.top_left.width << "x" << s.top_left.height);
            // Decoding moves the position, so each decode needs a new file.
            CountingFile file(c.bytes);
            const Pixmap from_file = media->decode_picture(c.format, file, "p.png", s);
            const Pixmap from_memory = media->decode_picture(c.format, c.bytes, "p.png", s);
            ASSERT_EQ(from_file.width, from_memory.width);
            ASSERT_EQ(from_file.height, from_memory.height);
            EXPECT_TRUE(from_file.pixels == from_memory.pixels);
        }
    }
    const std::string tall = make_png(2000, 3000, PngKind::rgb, false);
    CountingFile file(tall);
    const Pixmap part = media->decode_picture(PictureFormat::png, file, "p.png", {{220, 165}, {}});
    EXPECT_EQ(part.height, 165);
    // The 165 rows shown are 5.5 percent of 3000; the rest of the allowance is for what is read
    // past them in the last piece.
    EXPECT_LE(file.read_so_far(), tall.size() * 10 / 100) << "of " << tall.size();

    // The last pass holds every second row, so even the top rows are not complete before the end
    // of the data.
    const std::string interlaced = make_png(600, 900, PngKind::rgb, true);
    CountingFile whole(interlaced);
    media->decode_picture(PictureFormat::png, whole, "p.png", {{220, 165}, {}});
    EXPECT_EQ(whole.read_so_far(), interlaced.size());

    // A file that cannot be read within the rows shown is damaged, with the
    // file's own reason; past them, it is never read.
    CountingFile failing_early(tall, 1000);
    // The exception thrown by read() comes back as the reason in brackets, not as a message of its
    // own.
    EXPECT_EQ(error_of([&] { media->decode_picture(PictureFormat::png, failing_early, "p.png", {{220, 165}, {}}); }),
              "Damaged picture in file p.png (Cannot open file p.png)");
    CountingFile failing_late(tall, tall.size() / 2);
    EXPECT_TRUE(media->decode_picture(PictureFormat::png, failing_late, "p.png", {{220, 165}, {}}).pixels == part.pixels);
    CountingFile empty("");
    EXPECT_EQ(error_of([&] { media->decode_picture(PictureFormat::png, empty, "p.png", {{220, 165}, {}}); }),
              "File p.png is empty");
}

// What the work budget refuses, at once and with the plain message: more
// rows than the size shown can pay for, or an interlaced picture too large
// to hold until its last pass.
TEST_F(Streamed, WorkOverBudgetIsTooComplexToDraw) {
    // Made smaller to fit, a picture within the limits is paid its own
    // rows: drawn however small it is shown, as in part.
    const std::string wide = make_png(16384, 1100, PngKind::rgb, false);  // 18 million pixels
    // The sizes shown run from a strip 16 pixels wide to the full width of a screen; the budget
    // must cover all 1100 rows of the file in each case.
    EXPECT_EQ(media->decode_picture(PictureFormat::png, wide, "w.png", {{}, {16, 16}}).width, 16);
    EXPECT_EQ(media->decode_picture(PictureFormat::png, wide, "w.png", {{}, {1024, 740}}).width, 1024);
    EXPECT_EQ(media->decode_picture(PictureFormat::png, wide, "w.png", {{220, 165}, {}}).height, 165);

    // Interlaced: all of it is decoded even for a part, which the part
    // cannot pay for; made smaller, it must be held until its last pass.
    const std::string interlaced = make_png(4500, 4500, PngKind::palette, true);  // 20 million pixels
    // 4500 x 4500 is 20.25 million pixels, over the budget of 18 million for a part and also over
    // the 16 million that may be held for a fit, so one file meets both refusals.
    EXPECT_EQ(error_of([&] { media->decode_picture(PictureFormat::png, interlaced, "i.png", {{220, 165}, {}}); }),
              "Picture in file i.png is too complex to draw: drawing it would touch more than 18 million pixels for "
              "what is shown");
    EXPECT_EQ(error_of([&] { media->decode_picture(PictureFormat::png, interlaced, "i.png", {{}, {1000, 1000}}); }),
              "Picture in file i.png is too complex to draw: it is interlaced, and what is shown of it needs more "
              "than 16 million pixels held");
    // 4100 x 4100 is 16.81 million, just over what may be held.
    const std::string gif = make_gif(4100, 4100, true, -1);  // 16.8 million pixels
    EXPECT_EQ(error_of([&] { media->decode_picture(PictureFormat::gif, gif, "i.gif", {{}, {1000, 1000}}); }),
              "Picture in file i.gif is too complex to draw: it is interlaced, and making it smaller needs more than "
              "16 million pixels held");
    // In part, its rows come whole in each pass: nothing is held.
    EXPECT_EQ(media->decode_picture(PictureFormat::gif, gif, "i.gif", {{220, 165}, {}}).width, 220);
}

// Decodes each file as a screenshot and fitted to a screen within 64 MB
// more than the process has mapped, then ends the process: 0 when each was
// drawn or damaged, not out of memory.
[[noreturn]] void decode_within_64_mb_more(Media& media, const std::string& png, const std::string& gif,
                                           const std::string& bmp) {
    // Must run in a process of its own, as the lowered limit stays until that process ends. The
    // decoder and the files exist before the measurement, so they do not count against the 64 MB.
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    std::FILE* status = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    // The first number in statm is the whole address space in pages, counted below as 4096 bytes
    // each. With 25000 pages the limit becomes 102,400,000 + 67,108,864 bytes.
    if (!status || std::fscanf(status, "%lu", &pages) != 1) std::_Exit(2);
    std::fclose(status);
    limit.rlim_cur = rlim_t(pages) * 4096 + (rlim_t(64) << 20);
    setrlimit(RLIMIT_AS, &limit);
    const struct {
        PictureFormat format;
        const std::string& bytes;
    } files[] = {{PictureFormat::png, png}, {PictureFormat::gif, gif}, {PictureFormat::bmp, bmp}};
    for (const auto& f : files)
        for (const PictureShown& s : {PictureShown{{220, 165}, {}}, PictureShown{{}, {1920, 1080}}}) {
            try {
                const Pixmap p = media.decode_picture(f.format, f.bytes, "huge", s);
                // Both requests stay within 1920 x 1080, so a larger result means that the size
                // asked for was ignored. The exit codes tell the failures apart: 1 for another
                // message, 2 for no statistics, 3 for a wrong size.
                if (p.width > 1920 || p.height > 1080) std::_Exit(3);
            } catch (const PictureError& e) {
                // Damaged (the data ends) is right; out of memory is not.
                if (std::string(e.what()).find("Damaged") == std::string::npos) {
                    std::fprintf(stderr, "%s\n", e.what());
                    std::_Exit(1);
                }
            }
        }
    // Ends at once, without destructors or exit handlers, so nothing that runs afterwards can
    // change the exit code.
    std::_Exit(0);
}

// Files of a few hundred bytes that claim 16384 x 6103 pixels, shown as a
// screenshot and fitted to a screen, within 64 MB more than the process has.
TEST_F(Streamed, HugeClaimsStayWithinMemory) {
    // The claim comes to 99,991,552 pixels, about 400 MB at 4 bytes each, so a decoder that held
    // the whole picture could not stay within the limit.
    std::string png = make_png(16384, 2, PngKind::rgb, false);
    png[20] = char(6103 >> 24), png[21] = char((6103 >> 16) & 0xff), png[22] = char((6103 >> 8) & 0xff), png[23] = char(6103 & 0xff);
    std::string gif = make_gif(16, 16, false, -1);
    for (std::size_t at : {6u, 30u + 768u + 5u}) {
        gif[at] = char(16384 & 0xff), gif[at + 1] = char(16384 >> 8), gif[at + 2] = char(6103 & 0xff), gif[at + 3] = char(6103 >> 8);
    }
    std::string bmp = make_bmp(16, 16, BmpKind::rle8, false);
    // Width and height stand at bytes 18 and 22, lowest byte first. Only the low two bytes of each
    // are replaced; the upper two are already zero.
    bmp[18] = char(16384 & 0xff), bmp[19] = char(16384 >> 8), bmp[22] = char(6103 & 0xff), bmp[23] = char(6103 >> 8);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
#endif
    // EXPECT_EXIT runs the call in a child process, so the limit set there does not reach the
    // tests that follow.
    EXPECT_EXIT(decode_within_64_mb_more(*media, png, gif, bmp), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace skarvel
