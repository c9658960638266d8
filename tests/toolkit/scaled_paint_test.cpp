// Painting on a HiDPI canvas (two pixels per window unit each way): areas
// grow with the scale, pictures are enlarged smoothly, and text is drawn at
// the larger size, broken into lines as the window lays it out.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "toolkit/paint.h"

namespace skarvel {
namespace {

TEST(ScaledPaint, AreasAndFramesCoverTheirPixels) {
    Pixmap pixels(12, 8, 0xff000000u);
    Canvas canvas(pixels.pixels.data(), 12, 8, 12, 2);
    EXPECT_EQ(canvas.area(), (Rect{0, 0, 6, 4}));
    fill_rect(canvas, canvas.area(), {1, 1, 2, 1}, colors::white);
    // A dotted frame's dot is a whole window unit.
    draw_dotted_rect(canvas, canvas.area(), {4, 2, 2, 2}, colors::red);
    std::vector<std::uint32_t> row2(pixels.pixels.begin() + 2 * 12, pixels.pixels.begin() + 3 * 12);
    EXPECT_EQ(row2, (std::vector<std::uint32_t>{0xff000000u, 0xff000000u, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                                                 0xffffffffu, 0xff000000u, 0xff000000u, 0xff000000u, 0xff000000u,
                                                 0xff000000u, 0xff000000u}));
    EXPECT_EQ(pixels.at(3, 3), 0xffffffffu);
    EXPECT_EQ(pixels.at(3, 4), 0xff000000u);  // one unit high: two pixel rows
    // Dots at units (4, 2) and (5, 3), none at (5, 2) and (4, 3).
    const struct {
        int x, y;
        std::uint32_t expected;
    } dots[] = {{8, 4, 0xffff0000u}, {9, 5, 0xffff0000u}, {10, 4, 0xff000000u}, {11, 5, 0xff000000u},
                {8, 6, 0xff000000u}, {10, 6, 0xffff0000u}, {11, 7, 0xffff0000u}};
    for (const auto& d : dots) EXPECT_EQ(pixels.at(d.x, d.y), d.expected) << d.x << "," << d.y;
}

// A picture twice as large is filtered between its pixels, not made of
// blocks, and neither shifts nor loses its edges; a see-through pixel's
// colour does not bleed into what is seen.
TEST(ScaledPaint, PicturesAreEnlargedSmoothly) {
    struct Case {
        const char* what;
        std::uint32_t left, right;            // a picture of two pixels
        std::uint32_t below;                  // what was painted before
        std::vector<std::uint32_t> expected;  // the four pixels of its first row
    } cases[] = {
        {"opaque", 0xff000000u, 0xffffffffu, 0xff0000ffu,
         {0xff000000u, 0xff404040u, 0xffbfbfbfu, 0xffffffffu}},
        {"see-through", 0x00000000u, 0xffff0000u, 0xff0000ffu,
         {0xff0000ffu, 0xff4000bfu, 0xffbf0040u, 0xffff0000u}},
    };
    for (const Case& c : cases) {
        Pixmap picture(2, 1);
        picture.at(0, 0) = c.left;
        picture.at(1, 0) = c.right;
        Pixmap pixels(6, 4, c.below);
        Canvas canvas(pixels.pixels.data(), 6, 4, 6, 2);
        if (c.left >> 24 == 0xff)
            copy_picture(canvas, canvas.area(), {1, 1}, picture);
        else
            draw_picture(canvas, canvas.area(), {1, 1}, picture);
        const std::vector<std::uint32_t> row(&pixels.at(2, 2), &pixels.at(2, 2) + 4);
        EXPECT_EQ(row, c.expected) << c.what;
        EXPECT_EQ(pixels.at(1, 2), c.below) << c.what;  // left of the picture
        EXPECT_EQ(pixels.at(2, 1), c.below) << c.what;  // above it
        EXPECT_EQ(pixels.at(2, 3), c.expected[0]) << c.what;  // its second pixel row
    }
    // Down a column too, row after row: black, white, black.
    {
        Pixmap column(1, 3, 0xff000000u);
        column.at(0, 1) = 0xffffffffu;
        Pixmap pixels(2, 6, 0xff0000ffu);
        Canvas canvas(pixels.pixels.data(), 2, 6, 2, 2);
        copy_picture(canvas, canvas.area(), {0, 0}, column);
        std::vector<std::uint32_t> down;
        for (int y = 0; y < 6; ++y) down.push_back(pixels.at(1, y));
        EXPECT_EQ(down, (std::vector<std::uint32_t>{0xff000000u, 0xff404040u, 0xffbfbfbfu, 0xffbfbfbfu, 0xff404040u,
                                                     0xff000000u}));
    }
    // Clipped to a part: the same pixels there as drawn whole.
    Pixmap picture(2, 1);
    picture.at(0, 0) = 0xff000000u;
    picture.at(1, 0) = 0xffffffffu;
    Pixmap pixels(6, 4, 0xff0000ffu);
    Canvas canvas(pixels.pixels.data(), 6, 4, 6, 2);
    copy_picture(canvas, {2, 1, 1, 1}, {1, 1}, picture);
    EXPECT_EQ(pixels.at(3, 2), 0xff0000ffu);
    EXPECT_EQ(pixels.at(4, 2), 0xffbfbfbfu);
}

// Every byte is an em wide; the ascent is 8/10 of the em, a line one em.
class EmWideText : public TextRenderer {
public:
    struct Drawn {
        int x, y, em;
        std::string text;
    };
    std::vector<Drawn> drawn;
    FontMetrics metrics(const FontSpec& f) override { return {-f.height * 8 / 10, -f.height * 2 / 10, -f.height}; }
    int text_width(const FontSpec& f, std::string_view s) override { return int(s.size()) * -f.height; }
    void draw_text(const Canvas&, const Rect&, int x, int y, const FontSpec& f, std::string_view s) override {
        drawn.push_back({x, y, -f.height, std::string(s)});
    }
};

TEST(ScaledPaint, TextIsDrawnAtTheLargerSizeInTheWindowsLines) {
    EmWideText text;
    Pixmap pixels(200, 80, 0xff000000u);
    Canvas canvas(pixels.pixels.data(), 200, 80, 200, 2);
    FontSpec font;
    font.height = -10;
    font.color = colors::white;
    // 70 units wide: "aaa bbb" fills a line, as it would on an ordinary screen.
    draw_caption(text, canvas, canvas.area(), {0, 0, 70, 40}, "aaa bbb c&cc", font,
                 TextLayout{Alignment::left, false, true});
    ASSERT_EQ(text.drawn.size(), 2u);
    EXPECT_EQ(text.drawn[0].text, "aaa bbb");
    EXPECT_EQ(text.drawn[1].text, "ccc");
    EXPECT_EQ(text.drawn[1].em, 20);
    EXPECT_EQ(text.drawn[1].y, 20);
    // The underline: under the second "c" (pixels 20..39), one unit below
    // the baseline (16 + 2) and one unit thick.
    std::vector<Point> underlined;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
            if (pixels.at(x, y) == 0xffffffffu) underlined.push_back({x, y});
    ASSERT_EQ(underlined.size(), 40u);
    EXPECT_EQ(underlined.front(), (Point{20, 38}));
    EXPECT_EQ(underlined.back(), (Point{39, 39}));

    // Centred both ways in the box's pixels.
    text.drawn.clear();
    draw_caption(text, canvas, canvas.area(), {0, 0, 100, 30}, "ab", font, TextLayout{Alignment::center, true, false});
    ASSERT_EQ(text.drawn.size(), 1u);
    EXPECT_EQ(text.drawn[0].x, 80);
    EXPECT_EQ(text.drawn[0].y, 20);
}

TEST(ScaledPaint, FontSizesInPixels) {
    struct Case {
        int height, scale, expected;
    } cases[] = {{-11, 1, -11}, {-11, 2, -22}, {16, 3, 48}, {0, 2, -26}, {0, 1, 0}};
    for (const Case& c : cases) {
        FontSpec f;
        f.height = c.height;
        EXPECT_EQ(font_in_pixels(f, c.scale).height, c.expected) << c.height << " x" << c.scale;
    }
}

}  // namespace
}  // namespace skarvel
