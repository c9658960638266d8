// Caption rules: accelerators, wrapping and centring, with a renderer whose
// every byte is 10 pixels wide so that positions are exact.
#include <gtest/gtest.h>

#include "toolkit/paint.h"

namespace skarvel {
namespace {

class FixedWidthText : public TextRenderer {
public:
    struct Drawn {
        int x, y;
        Rect clip;
        std::string text;
    };
    std::vector<Drawn> drawn;
    FontMetrics metrics(const FontSpec&) override { return {8, 2, 10}; }
    int text_width(const FontSpec&, std::string_view s) override { return int(s.size()) * 10; }
    void draw_text(const Canvas&, const Rect& clip, int x, int y, const FontSpec&, std::string_view s) override {
        drawn.push_back({x, y, clip, std::string(s)});
    }
};

TEST(Accelerator, AmpersandRules) {
    struct Case {
        const char* caption;
        const char* shown;
        std::size_t begin, end;
    } cases[] = {
        {"A&B", "AB", 1, 2},          // B is marked
        {"A&&B", "A&B", 0, 0},        // && shows one ampersand
        {"&&&x", "&x", 1, 2},         // one literal, then a mark
        {"end&", "end", 0, 0},        // a lone ampersand at the end shows nothing
        {"&Ž", "Ž", 0, 2},            // the whole UTF-8 character is marked
        {"&a&b", "ab", 0, 1},         // only the first mark is underlined
        {"plain", "plain", 0, 0},
    };
    for (const Case& c : cases) {
        AcceleratedText t = apply_accelerator(c.caption);
        EXPECT_EQ(t.text, c.shown) << c.caption;
        EXPECT_EQ(t.underline_begin, c.begin) << c.caption;
        EXPECT_EQ(t.underline_end, c.end) << c.caption;
    }
}

TEST(WrapLines, BreaksAtBlanksAndKeepsLongWordsWhole) {
    FixedWidthText text;
    FontSpec font;
    EXPECT_EQ(wrap_lines(text, font, "aaa bbb ccc", 70), (std::vector<std::string>{"aaa bbb", "ccc"}));
    EXPECT_EQ(wrap_lines(text, font, "averyveryverylongword x", 50),
              (std::vector<std::string>{"averyveryverylongword", "x"}));
    EXPECT_EQ(wrap_lines(text, font, "one\r\ntwo\nthree", 500), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(wrap_lines(text, font, "", 50), (std::vector<std::string>{""}));
}

TEST(DrawCaption, CentredTextWiderThanTheBoxIsClippedAtBothEnds) {
    FixedWidthText text;
    Pixmap surface(300, 100);
    Rect box{50, 10, 200, 20};
    // 30 bytes = 300 pixels, centred in 200: starts 50 pixels left of the box.
    draw_caption(text, surface, surface.bounds(), box, std::string(30, 'x'), FontSpec{},
                 TextLayout{Alignment::center, true, false});
    ASSERT_EQ(text.drawn.size(), 1u);
    EXPECT_EQ(text.drawn[0].x, 0);
    EXPECT_EQ(text.drawn[0].y, 15);  // (20 - 10) / 2 below the top
    EXPECT_EQ(text.drawn[0].clip, box);
}

TEST(DrawCaption, WrappedLinesBelowTheBoxAreNotDrawn) {
    FixedWidthText text;
    Pixmap surface(600, 100);
    Rect box{0, 0, 100, 25};  // room for two and a half lines of 10 pixels
    draw_caption(text, surface, surface.bounds(), box, "aaaa bbbb cccc dddd eeee", FontSpec{},
                 TextLayout{Alignment::left, false, true});
    std::vector<std::string> lines;
    for (auto& d : text.drawn) lines.push_back(d.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"aaaa bbbb", "cccc dddd", "eeee"}));  // the third is cut by the clip
    EXPECT_EQ(text.drawn[2].clip, box);
}

TEST(DrawCaption, MarkedCharacterIsUnderlined) {
    FixedWidthText text;
    Pixmap surface(100, 30, 0xff000000u);
    FontSpec font;
    font.color = colors::white;
    draw_caption(text, surface, surface.bounds(), {0, 0, 100, 30}, "A&B", font, TextLayout{});
    // The underline runs under the second character (x 10..19) one pixel below the baseline.
    EXPECT_EQ(surface.at(15, 9), 0xffffffffu);
    EXPECT_EQ(surface.at(5, 9), 0xff000000u);
    EXPECT_EQ(surface.at(25, 9), 0xff000000u);
}

TEST(DrawCaption, MarkedCharacterIsUnderlinedInTheWrappedLineThatHoldsIt) {
    struct Case {
        const char* caption;
        int line;     // of the marked character, 10 pixels high each
        int x;        // where its 10-pixel underline starts
    } cases[] = {
        {"aaa bbb c&cc", 1, 10},   // second line
        {"&aaa bbb ccc", 0, 0},    // first line
        {"ab ab ab &ab", 1, 30},   // the same word before it, on its line and above
        {"ab\r\nx&y", 1, 10},     // after a line break
        {"  &x", 0, 0},            // blanks before the first word are not drawn
    };
    for (const Case& c : cases) {
        FixedWidthText text;
        Pixmap surface(100, 40, 0xff000000u);
        FontSpec font;
        font.color = colors::white;
        draw_caption(text, surface, surface.bounds(), {0, 0, 70, 40}, c.caption, font,
                     TextLayout{Alignment::left, false, true});
        std::vector<Point> underlined;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                if (surface.at(x, y) == 0xffffffffu) underlined.push_back({x, y});
        ASSERT_EQ(underlined.size(), 10u) << c.caption;
        EXPECT_EQ(underlined.front(), (Point{c.x, c.line * 10 + 9})) << c.caption;
        EXPECT_EQ(underlined.back(), (Point{c.x + 9, c.line * 10 + 9})) << c.caption;
    }
}

}  // namespace
}  // namespace skarvel
