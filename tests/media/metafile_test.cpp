// Metafile pictures (.emf and .wmf): sizes from their headers, shapes,
// bitmaps and Lithuanian text drawn where the files say, and the refusals of
// damaged, truncated and oversized files. The fixtures in
// tests/data/media/metafile are made by make_metafiles.cpp beside them, which
// also says what each one draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/media/fixture.h"
#include "toolkit/error.h"
#include "toolkit/media.h"
#include "toolkit/media/internal.h"

namespace skarvel {
namespace {

std::string fixture(const std::string& file) { return testing_fixture::media_fixture("metafile/" + file); }

std::uint32_t get_le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}
void put_le16(std::string& b, std::size_t at, unsigned v) {
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}
void put_le32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
}

// The placeable header's checksum: the XOR of its first ten words.
void fix_checksum(std::string& wmf) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        sum ^= static_cast<unsigned char>(wmf[i]) | static_cast<unsigned char>(wmf[i + 1]) << 8;
    put_le16(wmf, 20, sum);
}

// Where the n-th record (from 1) of an enhanced metafile starts.
std::size_t emf_record(const std::string& emf, int n) {
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) at += get_le32(emf, at + 4);
    return at;
}

// A placeable Windows metafile made record by record, for the cases the
// fixtures do not cover. Logical units are pixels (96 to the inch).
class WmfBuilder {
public:
    WmfBuilder(int width, int height, int objects = 4) : width_(width), height_(height), objects_(objects) {}
    WmfBuilder& record(std::uint16_t function, std::vector<std::uint16_t> params) {
        const auto words = static_cast<std::uint32_t>(3 + params.size());
        words_.push_back(static_cast<std::uint16_t>(words & 0xffff));
        words_.push_back(static_cast<std::uint16_t>(words >> 16));
        words_.push_back(function);
        words_.insert(words_.end(), params.begin(), params.end());
        return *this;
    }
    // TEXTOUT of 8-bit text at (x, y).
    WmfBuilder& text(const std::string& bytes, int x, int y) {
        std::vector<std::uint16_t> p{static_cast<std::uint16_t>(bytes.size())};
        for (std::size_t i = 0; i < bytes.size(); i += 2)
            p.push_back(static_cast<unsigned char>(bytes[i]) |
                        (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0));
        p.push_back(static_cast<std::uint16_t>(y));
        p.push_back(static_cast<std::uint16_t>(x));
        return record(0x0521, p);
    }
    // A font 24 pixels high in a character set.
    WmfBuilder& font(std::uint8_t charset) {
        std::vector<std::uint16_t> p{static_cast<std::uint16_t>(-24), 0, 0, 0, 400, 0,
                                     static_cast<std::uint16_t>(charset << 8), 0, 0};
        for (const char* c = "Arial\0\0"; *c; c += 2) p.push_back(static_cast<unsigned char>(c[0]) | c[1] << 8);
        p.push_back(0);
        record(0x02FB, p);
        return record(0x012D, {0});
    }
    std::string bytes() const {
        std::string out(22 + 18, '\0');
        put_le32(out, 0, 0x9AC6CDD7);
        put_le16(out, 10, static_cast<unsigned>(width_));
        put_le16(out, 12, static_cast<unsigned>(height_));
        put_le16(out, 14, 96);
        fix_checksum(out);
        put_le16(out, 22, 1);
        put_le16(out, 24, 9);
        put_le16(out, 26, 0x300);
        put_le16(out, 32, static_cast<unsigned>(objects_));
        std::vector<std::uint16_t> all = words_;
        all.insert(all.end(), {3, 0, 0});  // the end record
        for (std::uint16_t w : all) out.append({char(w & 0xff), char(w >> 8)});
        put_le32(out, 28, static_cast<std::uint32_t>(out.size() - 22) / 2);
        return out;
    }

private:
    int width_, height_, objects_;
    std::vector<std::uint16_t> words_;
};

bool near(std::uint32_t got, std::uint32_t want, int tolerance) {
    for (int shift : {24, 16, 8, 0}) {
        const int a = int((got >> shift) & 0xff), b = int((want >> shift) & 0xff);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

#define EXPECT_PIXEL_NEAR(pixmap, x, y, want)                                                          \
    EXPECT_PRED3(near, (pixmap).at(x, y), std::uint32_t(want), 24)                                     \
        << "pixel " << (x) << "," << (y) << " is " << std::hex << (pixmap).at(x, y)

// Opaque enough and dark: a pixel of the black or navy text.
bool ink(std::uint32_t p) {
    const unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    return a > 128 && r < 100 && g < 100 && b < 160;
}
int ink_in(const Pixmap& p, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += ink(p.at(x, y));
    return count;
}

constexpr std::uint32_t clear = 0x00000000, red = 0xffff0000, blue = 0xff0000ff, green = 0xff00ff00,
                        yellow = 0xffffff00;

class Metafile : public testing::Test {
protected:
    std::unique_ptr<Media> media = make_media();
    // Where a text drawn by the program's own text code at (x, y) puts ink,
    // on a clear picture of `width` x `height`.
    Pixmap reference_text(int width, int height, int x, int y, int pixels, bool bold, const std::string& utf8) {
        Pixmap out(width, height, 0);
        FontSpec font;
        font.height = -pixels;
        font.bold = bold;
        font.color = Color{0};
        media->text().draw_text(Canvas(out), out.bounds(), x, y, font, utf8);
        return out;
    }
    // Pixels that are ink in one picture and not in the other.
    static int ink_differing(const Pixmap& a, const Pixmap& b) {
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) count += ink(a.at(x, y)) != ink(b.at(x, y));
        return count;
    }
    Pixmap decode(const std::string& bytes, const std::string& name) {
        const bool wmf = name.size() > 4 && name.substr(name.size() - 4) == ".wmf";
        return media->decode_picture(wmf ? PictureFormat::wmf : PictureFormat::emf, bytes, name);
    }
    Pixmap decode(const std::string& file) { return decode(fixture(file), file); }
    std::string error_of(const std::string& bytes, const std::string& name) {
        try {
            decode(bytes, name);
        } catch (const PictureError& e) {
            return e.what();
        }
        ADD_FAILURE() << name << ": no PictureError";
        return {};
    }
};

struct Probe {
    int x, y;
    std::uint32_t color;
};

TEST_F(Metafile, ShapesAndBitmapsOfBothKindsAtTheirOwnSize) {
    const std::vector<Probe> shapes = {{48, 48, red},   {144, 48, blue}, {96, 48, clear},
                                       {2, 2, clear},   {48, 93, clear}, {187, 48, clear}};
    const std::vector<Probe> bitmap = {{24, 24, red}, {72, 24, green}, {24, 72, blue}, {72, 72, yellow}};
    const struct {
        const char* file;
        int width, height;
        const std::vector<Probe>& probes;
    } cases[] = {
        {"shapes.emf", 192, 96, shapes},
        {"shapes.wmf", 192, 96, shapes},
        {"bitmap.emf", 96, 96, bitmap},
        {"bitmap.wmf", 96, 96, bitmap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Pixmap p = decode(c.file);
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        for (const Probe& probe : c.probes) EXPECT_PIXEL_NEAR(p, probe.x, probe.y, probe.color);
    }
}

TEST_F(Metafile, EitherExtensionTakesEitherKind) {
    // The bytes decide, so an enhanced metafile named .wmf still shows.
    const Pixmap p = media->decode_picture(PictureFormat::wmf, fixture("shapes.emf"), "shapes.wmf");
    EXPECT_EQ(p.width, 192);
    EXPECT_PIXEL_NEAR(p, 48, 48, red);
}

TEST_F(Metafile, LithuanianTextIsDrawnInItsOwnLetters) {
    // The WMF holds Windows-1257 bytes in a Baltic font; both must come out
    // as the same Unicode letters, and so as the same pixels.
    const Pixmap emf = decode("text.emf"), wmf = decode("text.wmf");
    ASSERT_EQ(emf.width, 320);
    ASSERT_EQ(emf.height, 64);
    // The letters themselves: the program's text code draws the same ink.
    EXPECT_LT(ink_differing(emf, reference_text(320, 64, 8, 8, 32, false, "ąčęėįšųūž")), 20);
    // 32-pixel letters from (8, 8): ink in their box, none around it.
    EXPECT_GT(ink_in(emf, 8, 8, 300, 52), 400);
    EXPECT_EQ(ink_in(emf, 0, 0, 320, 6) + ink_in(emf, 0, 54, 320, 64) + ink_in(emf, 0, 0, 6, 64), 0);
    ASSERT_EQ(wmf.width, emf.width);
    ASSERT_EQ(wmf.height, emf.height);
    int differing = 0;
    for (std::size_t i = 0; i < emf.pixels.size(); ++i) differing += !near(emf.pixels[i], wmf.pixels[i], 32);
    EXPECT_LT(differing, 20);
}

TEST_F(Metafile, WindowsMetafileWithItsOwnWindow) {
    // scene.wmf: the y axis points up, a background, a bitmap blitted with
    // DIBSTRETCHBLT, a polygon and bold text drawn with EXTTEXTOUT.
    const Pixmap p = decode("scene.wmf");
    ASSERT_EQ(p.width, 480);
    ASSERT_EQ(p.height, 320);
    const std::vector<Probe> probes = {
        {460, 300, 0xffffffc8}, {80, 80, red},   {190, 50, red},         {250, 50, green},
        {190, 110, blue},       {250, 110, yellow}, {360, 100, 0xff00a000}, {310, 30, 0xffffffc8},
    };
    for (const Probe& probe : probes) EXPECT_PIXEL_NEAR(p, probe.x, probe.y, probe.color);
    EXPECT_GT(ink_in(p, 20, 200, 400, 240), 500);
    EXPECT_EQ(ink_in(p, 0, 150, 480, 195) + ink_in(p, 0, 245, 480, 320), 0);
}

TEST_F(Metafile, SizeComesFromTheFrameOrThePlaceableBox) {
    // A frame twice as large (hundredths of a millimetre) shows more of the
    // same device: the drawing keeps its place.
    std::string emf = fixture("shapes.emf");
    put_le32(emf, 32, 2 * get_le32(emf, 32));
    put_le32(emf, 36, 2 * get_le32(emf, 36));
    const Pixmap wide = decode(emf, "wide.emf");
    EXPECT_EQ(wide.width, 384);
    EXPECT_EQ(wide.height, 192);
    EXPECT_PIXEL_NEAR(wide, 48, 48, red);
    EXPECT_PIXEL_NEAR(wide, 300, 150, clear);

    // Half as many units to the inch: the picture and its drawing double.
    std::string wmf = fixture("shapes.wmf");
    put_le16(wmf, 14, 720);
    fix_checksum(wmf);
    const Pixmap big = decode(wmf, "big.wmf");
    EXPECT_EQ(big.width, 384);
    EXPECT_EQ(big.height, 192);
    EXPECT_PIXEL_NEAR(big, 96, 96, red);
    EXPECT_PIXEL_NEAR(big, 288, 96, blue);
    EXPECT_PIXEL_NEAR(big, 192, 96, clear);
}

TEST_F(Metafile, ReferenceDeviceOutOfReasonStillGivesThePicture) {
    // The drawing is in the reference device's pixels: a device of no size
    // is taken as 96 dpi; an absurdly fine one still yields the picture's size.
    std::string no_device = fixture("shapes.emf");
    for (std::size_t at : {72u, 76u, 80u, 84u}) put_le32(no_device, at, 0);
    const Pixmap p = decode(no_device, "nodevice.emf");
    EXPECT_EQ(p.width, 192);
    EXPECT_PIXEL_NEAR(p, 48, 48, red);
    EXPECT_PIXEL_NEAR(p, 144, 48, blue);

    std::string fine = fixture("shapes.emf");
    put_le32(fine, 72, 0x7fffffff);
    put_le32(fine, 76, 0x7fffffff);
    put_le32(fine, 80, 1);
    put_le32(fine, 84, 1);
    const Pixmap q = decode(fine, "fine.emf");
    EXPECT_EQ(q.width, 192);
    EXPECT_EQ(q.height, 96);
}

TEST_F(Metafile, TextIsDecodedInTheFontsCharacterSet) {
    const struct {
        std::uint8_t charset;
        std::string bytes, utf8, wrong;  // `wrong`: the same bytes read in another character set
    } cases[] = {
        {186, "\xe0\xfe\xc8", "ąžČ", "àþÈ"},     // Baltic
        {1, "\xe0\xfe\xc8", "ąžČ", "àþÈ"},       // default: Windows-1257 here
        {0, "\xe0\xfe\xc8", "àþÈ", "ąžČ"},       // ANSI (Western)
        {204, "\xc0\xe1\xe2", "Абв", "Ąįā"},     // Russian
        {238, "\xb9\xe8\xbe", "ąčľ", "¹č¾"},     // Eastern European
        {186, "\x81", "\xef\xbf\xbd", "\xc2\x81"},    // a byte Windows-1257 leaves empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.charset));
        const std::string wmf = WmfBuilder(100, 40).font(c.charset).text(c.bytes, 4, 4).bytes();
        const Pixmap drawn = decode(wmf, "t.wmf");
        EXPECT_GT(ink_in(drawn, 0, 0, 100, 40), 30);
        const int right = ink_differing(drawn, reference_text(100, 40, 4, 4, 24, false, c.utf8));
        const int wrong = ink_differing(drawn, reference_text(100, 40, 4, 4, 24, false, c.wrong));
        // A few edge pixels differ (the file's own advances); another reading
        // of the bytes, or the right letters one pixel off, differ in 70 and more.
        EXPECT_LT(right, 40);
        EXPECT_LT(right * 4, wrong);
    }
}

TEST_F(Metafile, TextGivenAsGlyphNumbersIsLeftOut) {
    // Glyph numbers belong to a font the program may not have; the rest of
    // the picture and later text still draw.
    std::string emf = fixture("text.emf");
    std::size_t text_at = 0;
    for (int n = 1; get_le32(emf, text_at) != 84 /* EXTTEXTOUTW */; ++n) text_at = emf_record(emf, n + 1);
    put_le32(emf, text_at + 52, get_le32(emf, text_at + 52) | 0x10);
    for (int round = 0; round < 3; ++round) {
        const Pixmap glyphs = decode(emf, "glyphs.emf");
        EXPECT_EQ(ink_in(glyphs, 0, 0, glyphs.width, glyphs.height), 0);
        EXPECT_GT(ink_in(decode("text.emf"), 8, 8, 300, 52), 400);
        EXPECT_GT(media->text().text_width(FontSpec{}, "Ąžuolas"), 20);
    }
}

TEST_F(Metafile, DamagedFilesAreRefusedWithAMessage) {
    const std::string emf = fixture("shapes.emf"), wmf = fixture("shapes.wmf");
    std::string bad_record = emf;
    put_le32(bad_record, emf_record(emf, 3) + 4, 6);
    std::string huge_frame = emf;
    put_le32(huge_frame, 32, 2'000'000);
    std::string no_frame = emf;
    put_le32(no_frame, 32, 0);
    std::string bad_checksum = wmf;
    bad_checksum[20] ^= 1;
    std::string huge_box = wmf;
    put_le16(huge_box, 10, 30000);
    put_le16(huge_box, 14, 20);
    fix_checksum(huge_box);
    std::string no_inch = wmf;
    put_le16(no_inch, 14, 0);
    fix_checksum(no_inch);
    // A polygon of 100 points in a record that holds two.
    const std::string short_polygon = WmfBuilder(50, 50).record(0x0324, {100, 1, 1, 5, 5}).bytes();

    const struct {
        std::string bytes, name, message;
    } cases[] = {
        {"", "e.emf", "File e.emf is empty"},
        {emf.substr(0, emf.size() - 30), "cut.emf", "Damaged picture in file cut.emf (the file ends early)"},
        {emf.substr(0, 60), "head.emf", "Damaged picture in file head.emf (its header ends early)"},
        {bad_record, "r.emf", "Damaged picture in file r.emf (record 3 has a wrong size)"},
        {huge_frame, "h.emf", "Picture in file h.emf is too large (75591 x 96 pixels)"},
        {no_frame, "z.emf", "Damaged picture in file z.emf (its header gives no size)"},
        {wmf.substr(0, wmf.size() - 10), "cut.wmf", "Damaged picture in file cut.wmf (the file ends early)"},
        {bad_checksum, "c.wmf", "Damaged picture in file c.wmf (its header's checksum is wrong)"},
        {huge_box, "h.wmf", "Picture in file h.wmf is too large (144000 x 6912 pixels)"},
        {no_inch, "i.wmf", "Damaged picture in file i.wmf (its header gives no size)"},
        {short_polygon, "p.wmf", "Damaged picture in file p.wmf (a record is shorter than its contents)"},
        {wmf.substr(22), "plain.wmf",
         "Cannot show the metafile plain.wmf (a Windows metafile without a placeable header gives no size)"},
        {"GIF89a and more", "x.wmf", "File x.wmf is not a metafile"},
        {std::string(media_detail::max_metafile_bytes + 1, 'x'), "big.emf",
         "File big.emf is too large to be a picture"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.bytes, c.name), c.message);
}

TEST_F(Metafile, TooManyRecordsAreRefused) {
    // The shapes picture with its drawing repeated past the record cap.
    const std::string emf = fixture("shapes.emf");
    const std::size_t ellipse = emf_record(emf, 6), eof = emf_record(emf, 10);
    const std::string repeated = emf.substr(ellipse, eof - ellipse);
    std::string many = emf.substr(0, ellipse);
    for (std::uint32_t i = 0; i <= media_detail::max_metafile_records / 4; ++i) many += repeated;
    many += emf.substr(eof);
    EXPECT_EQ(error_of(many, "many.emf"), "Picture in file many.emf is too complex to draw: it has more than 100000 records, or makes too large a drawing");

    std::string wmf = WmfBuilder(10, 10).bytes();
    const std::string end = wmf.substr(wmf.size() - 6);
    wmf.resize(wmf.size() - 6);
    for (std::uint32_t i = 0; i <= media_detail::max_metafile_records; ++i) wmf += std::string("\3\0\0\0\x1e\0", 6);
    wmf += end;
    EXPECT_EQ(error_of(wmf, "many.wmf"), "Picture in file many.wmf is too complex to draw: it has more than 100000 records, or makes too large a drawing");
}

TEST_F(Metafile, ChangedBytesNeverCrashTheDecoder) {
    // Seeded changes to every fixture: each result is a picture within the
    // limits or a PictureError that names the file.
    std::mt19937 random(8);
    for (const char* file : {"shapes.emf", "bitmap.emf", "text.emf", "shapes.wmf", "bitmap.wmf", "text.wmf",
                             "scene.wmf"}) {
        const std::string original = fixture(file);
        const bool wmf = std::string(file).find(".wmf") != std::string::npos;
        for (int round = 0; round < 150; ++round) {
            std::string bytes = original;
            const std::size_t first = wmf ? 22 : 0;  // past the checksummed header
            for (int changes = 1 + int(random() % 4); changes > 0; --changes) {
                const std::size_t at = first + random() % (bytes.size() - first);
                switch (random() % 4) {
                    case 0: bytes[at] = char(random()); break;
                    case 1: bytes[at] ^= char(1 << (random() % 8)); break;
                    case 2:
                        if (at + 4 <= bytes.size())
                            put_le32(bytes, at - at % 2, random() % 2 ? 0xffffffffu : 0x7fff7fffu);
                        break;
                    default: bytes.resize(at + 1); break;
                }
            }
            try {
                const Pixmap p = decode(bytes, file);
                EXPECT_GT(p.width, 0);
                EXPECT_LE(p.width, max_picture_side);
                EXPECT_EQ(p.pixels.size(), std::size_t(p.width) * std::size_t(p.height));
            } catch (const PictureError& e) {
                EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace skarvel
