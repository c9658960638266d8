// Our metafile player on enhanced metafiles built record by record: where
// each kind of record puts its pixels (a filled box covers exactly its
// box), the mapping and clipping records, Baltic text and bitmaps, and the
// files that ask for too much (they fail with a message, quickly).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/error.h"
#include "toolkit/media.h"

namespace skarvel {
namespace {

// An enhanced metafile of `size` x `size` pixels whose device is those
// pixels at 96 per inch (a multiple of 12 keeps every header field exact).
class EmfBuilder {
public:
    explicit EmfBuilder(int size = 240) : size_(size) {}
    EmfBuilder& add(std::uint32_t type, std::vector<std::int32_t> fields) {
        std::string r;
        put(r, type);
        put(r, static_cast<std::uint32_t>(8 + 4 * fields.size()));
        for (std::int32_t f : fields) put(r, static_cast<std::uint32_t>(f));
        records_ += r;
        ++count_;
        return *this;
    }
    EmfBuilder& raw(const std::string& record) {
        records_ += record;
        ++count_;
        return *this;
    }
    EmfBuilder& times(int n, std::uint32_t type, const std::vector<std::int32_t>& fields) {
        for (int i = 0; i < n; ++i) add(type, fields);
        return *this;
    }
    std::string bytes() const {
        std::string h;
        const std::int32_t frame = size_ * 2540 / 96, um = size_ * 25400 / 96;
        for (std::int32_t v : {1, 108, 0, 0, size_, size_, 0, 0, frame, frame, 0x464D4520, 0x10000, 0, 0, 16, 0, 0, 0,
                               size_, size_, um / 1000, um / 1000, 0, 0, 0, um, um})
            put(h, static_cast<std::uint32_t>(v));
        std::string out = h + records_;
        std::string eof;
        for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u}) put(eof, v);
        out += eof;
        const std::uint32_t total = static_cast<std::uint32_t>(out.size()), n = count_ + 2;
        std::memcpy(&out[48], &total, 4);
        std::memcpy(&out[52], &n, 4);
        return out;
    }
    static void put(std::string& s, std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

private:
    int size_;
    std::string records_;
    std::uint32_t count_ = 0;
};

// Record numbers.
enum : std::uint32_t {
    polygon16 = 86, polyline16 = 87, polybezier16 = 85, polybezier = 2, polygon = 3, setwindowext = 9,
    setwindoworg = 10, setviewportext = 11, setviewportorg = 12, setmapmode = 17, setbkmode = 18,
    setpolyfillmode = 19, settextalign = 22, settextcolor = 24, excludecliprect = 29, intersectcliprect = 30,
    savedc = 33, restoredc = 34, setworldtransform = 35, selectobject = 37, createpen = 38, createbrush = 39,
    deleteobject = 40, ellipse = 42, rectangle = 43, beginpath = 59, endpath = 60, fillpath = 62,
    strokepath = 64, stretchdibits = 81, extcreatefont = 82, exttextouta = 83, exttextoutw = 84,
};
constexpr std::int32_t null_pen = std::int32_t(0x80000008), null_brush = std::int32_t(0x80000005);
constexpr std::uint32_t red = 0xffff0000u, clear = 0;

std::int32_t bits(float f) {
    std::int32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// A red solid brush in handle 1, selected, and no pen.
EmfBuilder red_brush(int size = 240) {
    EmfBuilder b(size);
    b.add(createbrush, {1, 0, 0x0000ff, 0}).add(selectobject, {1}).add(selectobject, {null_pen});
    return b;
}

// 16-bit points: the count, then x and y of each.
std::string poly16(std::uint32_t type, const std::vector<std::pair<int, int>>& points) {
    std::string r;
    EmfBuilder::put(r, type);
    EmfBuilder::put(r, static_cast<std::uint32_t>(28 + 4 * points.size()));
    for (int i = 0; i < 4; ++i) EmfBuilder::put(r, 0);
    EmfBuilder::put(r, static_cast<std::uint32_t>(points.size()));
    for (auto [x, y] : points) {
        const std::int16_t xy[2] = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        r.append(reinterpret_cast<const char*>(xy), 4);
    }
    return r;
}
std::vector<std::int32_t> poly32(const std::vector<std::pair<int, int>>& points) {
    std::vector<std::int32_t> f{0, 0, 0, 0, static_cast<std::int32_t>(points.size())};
    for (auto [x, y] : points) f.push_back(x), f.push_back(y);
    return f;
}

// A font of `height` logical units (negative: letters' height) in a character set.
std::string font_record(std::int32_t handle, std::int32_t height, std::uint8_t charset) {
    std::string r;
    EmfBuilder::put(r, extcreatefont);
    EmfBuilder::put(r, 12 + 92);
    EmfBuilder::put(r, static_cast<std::uint32_t>(handle));
    std::string lf(92, '\0');
    std::memcpy(&lf[0], &height, 4);
    const std::int32_t weight = 400;
    std::memcpy(&lf[16], &weight, 4);
    lf[23] = static_cast<char>(charset);
    const char16_t face[] = u"Arial";
    std::memcpy(&lf[28], face, sizeof face);
    return r + lf;
}

// ExtTextOutA or W at (x, y): `text` as bytes, or as UTF-16 code units.
std::string text_record(bool wide, int x, int y, const std::string& text) {
    std::string r;
    const std::uint32_t off = 76, chars = static_cast<std::uint32_t>(wide ? text.size() / 2 : text.size());
    const std::uint32_t padded = (text.size() + 3) / 4 * 4;
    for (std::uint32_t v : {std::uint32_t(wide ? exttextoutw : exttextouta), off + padded, 0u, 0u, 0u, 0u, 1u, 0u, 0u,
                            static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), chars, off, 0u, 0u, 0u,
                            0u, 0u, 0u})
        EmfBuilder::put(r, v);
    std::string body = text;
    body.resize(padded, '\0');
    return r + body;
}

class EmfPlayer : public testing::Test {
protected:
    std::unique_ptr<Media> media = make_media();
    Pixmap play(const std::string& emf, const PictureShown& shown = {}) {
        return media->decode_picture(PictureFormat::emf, emf, "t.emf", shown);
    }
    std::string error_of(const std::string& emf) {
        try {
            play(emf);
        } catch (const PictureError& e) {
            return e.what();
        }
        return "no PictureError";
    }
    // Pixels of `colour` inside the box, and pixels of it outside.
    static void count(const Pixmap& p, const Rect& box, std::uint32_t colour, int& inside, int& outside) {
        inside = outside = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y) == colour) (box.contains({x, y}) ? inside : outside)++;
    }
};

TEST_F(EmfPlayer, AFilledBoxCoversExactlyItsBoxUnderEveryMapping) {
    // Each case ends in a red box at (40, 60) - (140, 120) in canvas pixels.
    const struct {
        const char* what;
        EmfBuilder emf;
    } cases[] = {
        {"rectangle", red_brush().add(rectangle, {40, 60, 140, 120})},
        {"polygon 16", red_brush().raw(poly16(polygon16, {{40, 60}, {140, 60}, {140, 120}, {40, 120}}))},
        {"polygon 32", red_brush().add(polygon, poly32({{40, 60}, {140, 60}, {140, 120}, {40, 120}}))},
        {"world transform: scale 2, then moved",
         red_brush().add(setworldtransform, {bits(2), 0, 0, bits(2), bits(40), bits(60)}).add(rectangle, {0, 0, 50, 30})},
        {"anisotropic window onto the viewport, y up",
         red_brush()
             .add(setmapmode, {8})
             .add(setwindoworg, {0, 100})
             .add(setwindowext, {1000, -100})
             .add(setviewportorg, {40, 60})
             .add(setviewportext, {100, 60})
             .add(rectangle, {0, 100, 1000, 0})},
        {"clipped to a rectangle", red_brush().add(intersectcliprect, {40, 60, 140, 120}).add(rectangle, {0, 0, 240, 240})},
        {"clip restored by RestoreDC",
         red_brush()
             .add(savedc, {})
             .add(intersectcliprect, {0, 0, 10, 10})
             .add(restoredc, {-1})
             .add(rectangle, {40, 60, 140, 120})},
        {"path filled",
         red_brush().add(beginpath, {}).add(rectangle, {40, 60, 140, 120}).add(endpath, {}).add(fillpath, {0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Pixmap p = play(c.emf.bytes());
        ASSERT_EQ(p.width, 240);
        int inside, outside;
        count(p, {40, 60, 100, 60}, red, inside, outside);
        EXPECT_EQ(inside, 100 * 60);
        EXPECT_EQ(outside, 0);
        // Nothing else is drawn: the rest stays clear.
        EXPECT_EQ(p.at(20, 20), clear);
    }
}

TEST_F(EmfPlayer, CutOutClipAndFillRules) {
    // A hole cut out of the clip stays clear.
    const Pixmap hole = play(red_brush().add(excludecliprect, {50, 50, 70, 70}).add(rectangle, {40, 40, 80, 80}).bytes());
    int inside, outside;
    count(hole, {40, 40, 40, 40}, red, inside, outside);
    EXPECT_EQ(inside, 40 * 40 - 20 * 20);
    EXPECT_EQ(hole.at(60, 60), clear);

    // Two overlapping squares in one polygon set: even-odd leaves their
    // overlap clear, the winding rule fills it.
    const auto squares = poly16(polygon16, {{20, 20}, {120, 20}, {120, 120}, {20, 120}, {20, 20}, {70, 70},
                                            {170, 70}, {170, 170}, {70, 170}, {70, 70}});
    const Pixmap alternate = play(red_brush().raw(squares).bytes());
    const Pixmap winding = play(red_brush().add(setpolyfillmode, {2}).raw(squares).bytes());
    EXPECT_EQ(alternate.at(40, 40), red);
    EXPECT_EQ(alternate.at(150, 150), red);
    EXPECT_EQ(alternate.at(95, 95), clear);
    EXPECT_EQ(winding.at(95, 95), red);
}

TEST_F(EmfPlayer, CurvesPensAndEllipses) {
    // An ellipse fills its middle, not its box's corners.
    const Pixmap e = play(red_brush().add(ellipse, {40, 40, 200, 120}).bytes());
    EXPECT_EQ(e.at(120, 80), red);
    EXPECT_EQ(e.at(42, 42), clear);
    EXPECT_EQ(e.at(198, 118), clear);

    // A blue pen 1 pixel wide along y = 100 from x = 20 to 200 inks that row only.
    const Pixmap line = play(EmfBuilder()
                                 .add(createpen, {1, 0, 1, 0, 0xff0000})
                                 .add(selectobject, {1})
                                 .raw(poly16(polyline16, {{20, 100}, {200, 100}}))
                                 .bytes());
    int blue_row = 0, elsewhere = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            if ((line.at(x, y) >> 24) > 0) (y == 100 ? blue_row : elsewhere)++;
    EXPECT_GE(blue_row, 180);
    EXPECT_LE(elsewhere, 4);  // the round ends
    EXPECT_EQ(line.at(110, 100), 0xff0000ffu);

    // The same Bézier in 16-bit and 32-bit points draws the same pixels, and
    // bends away from the straight line between its ends.
    const std::vector<std::pair<int, int>> curve = {{20, 200}, {20, 20}, {220, 20}, {220, 200}};
    EmfBuilder pen;
    pen.add(createpen, {1, 0, 6, 0, 0x0000ff}).add(selectobject, {1});
    EmfBuilder pen32 = pen;
    const Pixmap small = play(pen.raw(poly16(polybezier16, curve)).bytes());
    const Pixmap large = play(pen32.add(polybezier, poly32(curve)).bytes());
    EXPECT_EQ(small.pixels, large.pixels);
    EXPECT_EQ(small.at(120, 65) >> 24, 0xffu);   // the curve's top, three quarters of the way up
    EXPECT_EQ(small.at(120, 200) >> 24, 0u);
}

TEST_F(EmfPlayer, BalticTextDrawsItsLetters) {
    // The same letters as Windows-1257 bytes in a Baltic font and as UTF-16
    // draw the same ink, and plenty of it, where the text starts.
    const std::string baltic = "\xe0\xe8\xe6\xeb\xe1\xf0\xf8\xfb\xfe";  // ąčęėįšųūž
    const std::u16string wide = u"ąčęėįšųūž";
    const auto picture = [&](const std::string& text_rec) {
        return play(EmfBuilder()
                        .raw(font_record(1, -32, 186))
                        .add(selectobject, {1})
                        .add(setbkmode, {1})
                        .raw(text_rec)
                        .bytes());
    };
    const Pixmap a = picture(text_record(false, 10, 100, baltic));
    const Pixmap w = picture(text_record(true, 10, 100, std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)));
    EXPECT_EQ(a.pixels, w.pixels);
    int ink = 0, stray = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            if ((a.at(x, y) >> 24) > 128) (y >= 95 && y < 145 && x >= 10 ? ink : stray)++;
    EXPECT_GT(ink, 400);
    EXPECT_EQ(stray, 0);
}

TEST_F(EmfPlayer, BitmapsAreStretchedIntoTheirRectangle) {
    // A 2 x 2 bottom-up 24-bit DIB: red, green over blue, yellow (rows are
    // stored bottom first), stretched to 100 x 100 at (20, 20).
    std::string info(40, '\0');
    const std::int32_t header[] = {40, 2, 2};
    std::memcpy(&info[0], header, 12);
    info[12] = 1, info[14] = 24;
    const std::string pixels = std::string("\xff\0\0\0\xff\xff\0\0", 8) + std::string("\0\0\xff\0\xff\0\0\0", 8);
    std::string r;
    const std::uint32_t bmi_at = 80, bits_at = bmi_at + 40;
    for (std::uint32_t v : {std::uint32_t(stretchdibits), bits_at + 16, 0u, 0u, 0u, 0u, 20u, 20u, 0u, 0u, 2u, 2u, bmi_at, 40u,
                            bits_at, 16u, 0u, 0xCC0020u, 100u, 100u})
        EmfBuilder::put(r, v);
    const Pixmap p = play(EmfBuilder().raw(r + info + pixels).bytes());
    EXPECT_EQ(p.at(30, 30), red);
    EXPECT_EQ(p.at(110, 30), 0xff00ff00u);
    EXPECT_EQ(p.at(30, 110), 0xff0000ffu);
    EXPECT_EQ(p.at(110, 110), 0xffffff00u);
    EXPECT_EQ(p.at(125, 60), clear);
}

TEST_F(EmfPlayer, DrawnAtTheSizeShown) {
    // Fitted: the frame is played onto the smaller canvas; cut: the top-left
    // part at full scale.
    const std::string emf = red_brush().add(rectangle, {120, 120, 240, 240}).bytes();
    const Pixmap fitted = play(emf, {{}, {60, 60}});
    ASSERT_EQ(fitted.width, 60);
    EXPECT_EQ(fitted.at(45, 45), red);
    EXPECT_EQ(fitted.at(25, 25), clear);
    const Pixmap cut = play(emf, {{130, 130}, {}});
    ASSERT_EQ(cut.width, 130);
    EXPECT_EQ(cut.at(125, 125), red);
    EXPECT_EQ(cut.at(115, 115), clear);
}

TEST_F(EmfPlayer, WhatAsksTooMuchFailsQuicklyOrDrawsBounded) {
    // The same huge box filled over and over: the pixel budget runs out.
    EXPECT_EQ(error_of(red_brush(1200).times(200, rectangle, {0, 0, 1200, 1200}).bytes()),
              "Picture in file t.emf is too complex to draw: drawing it would touch more than 200 million pixels "
              "for what is shown");

    // SaveDC nested 99,000 deep, then a box: drawn.
    const Pixmap deep = play(red_brush().times(99000, savedc, {}).add(rectangle, {40, 60, 140, 120}).bytes());
    EXPECT_EQ(deep.at(50, 70), red);

    // A polygon of two million points zigzagging across the picture.
    std::vector<std::pair<int, int>> zigzag;
    for (int i = 0; i < 2'000'000; ++i) zigzag.push_back({i % 2 ? 230 : 10, 10 + (i % 220)});
    const Pixmap many = play(red_brush().raw(poly16(polygon16, zigzag)).bytes());
    EXPECT_EQ(many.width, 240);

    // Letters a million units high, transforms that overflow, a record that
    // claims nearly 4 GB: a picture or a message, nothing else.
    const Pixmap big_font = play(EmfBuilder()
                                     .raw(font_record(1, -1'000'000, 186))
                                     .add(selectobject, {1})
                                     .raw(text_record(false, 10, 100, "Abc"))
                                     .bytes());
    EXPECT_EQ(big_font.width, 240);
    const Pixmap overflow = play(red_brush()
                                     .add(setworldtransform, {bits(3e38f), 0, 0, bits(3e38f), bits(1e38f), 0})
                                     .add(rectangle, {-2000000000, -2000000000, 2000000000, 2000000000})
                                     .add(ellipse, {0, 0, 2000000000, 5})
                                     .bytes());
    EXPECT_EQ(overflow.width, 240);
    std::string huge = red_brush().add(rectangle, {0, 0, 1, 1}).bytes();
    const std::uint32_t near_4g = 0xfffffff0u;
    std::memcpy(&huge[108 + 24 + 4], &near_4g, 4);  // the second record's size
    EXPECT_EQ(error_of(huge), "Damaged picture in file t.emf (the file ends early)");
}

}  // namespace
}  // namespace skarvel
