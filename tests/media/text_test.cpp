// Fonts by family name, sizes in the Windows convention, and drawing that
// never leaves its clip.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <string>

#include "toolkit/media.h"
#include "toolkit/media/internal.h"

namespace skarvel {
namespace {

std::string face_file(const std::string& family, bool bold, bool fixed) {
    return std::filesystem::path(media_detail::choose_face(family, bold, fixed).file).filename().string();
}

TEST(Fonts, FamiliesFindTheirFaces) {
    struct Case {
        const char* family;
        bool bold, fixed;
        const char* file;
    } cases[] = {
        // The window's families are drawn with the faces the program carries.
        {"Arial", false, false, "SkarvelSans-Regular.ttf"},
        {"Arial", true, false, "SkarvelSans-Bold.ttf"},
        {"arial", true, false, "SkarvelSans-Bold.ttf"},
        // Pitch wins over the face name, as with the Windows font mapper.
        {"Arial", true, true, "SkarvelMono-Bold.ttf"},
        {"Arial", false, true, "SkarvelMono-Regular.ttf"},
        {"Courier New", false, false, "SkarvelMono-Regular.ttf"},
        {"MS Sans Serif", true, false, "SkarvelSans-Bold.ttf"},
        {"MS Sans Serif", false, false, "SkarvelSans-Regular.ttf"},
        // Other families come from the system (fonts-dejavu-core), unless
        // the pitch asked for is not theirs.
        {"DejaVu Sans", false, false, "DejaVuSans.ttf"},
        {"DejaVu Sans", false, true, "SkarvelMono-Regular.ttf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(face_file(c.family, c.bold, c.fixed), c.file) << c.family << " bold=" << c.bold << " fixed=" << c.fixed;
    EXPECT_FALSE(media_detail::choose_face("Arial", true, false).synthetic_bold);
}

class Text : public testing::Test {
protected:
    std::unique_ptr<Media> media = make_media();
    TextRenderer& text = media->text();
    static FontSpec arial(int height, bool bold = false) {
        FontSpec f;
        f.height = height;
        f.bold = bold;
        return f;
    }
};

TEST_F(Text, HeightsFollowTheWindowsConvention) {
    // Arial with an em of 13 pixels is 15 high: ascent 12, descent 3.
    const FontMetrics m = text.metrics(arial(-13));
    EXPECT_EQ(m.ascent, 12);
    EXPECT_EQ(m.descent, 3);
    EXPECT_EQ(m.line_height, 15);
    // A positive height asks for that cell height.
    EXPECT_EQ(text.metrics(arial(15)).line_height, 15);
    EXPECT_EQ(text.metrics(arial(30)).line_height, 30);
    // And the em height scales widths.
    EXPECT_NEAR(text.text_width(arial(-26), "Skarvel"), 2 * text.text_width(arial(-13), "Skarvel"), 2);
}

// The font list is let go of once the start-up's faces are open: those keep
// drawing as before, and a face asked for later is still found.
TEST_F(Text, FacesOpenBeforeTheFontListIsReleasedAndAfter) {
    const FontSpec title = arial(-27, true);
    const int before = text.text_width(title, "Skarvel");
    text.release_font_list();
    EXPECT_EQ(text.text_width(title, "Skarvel"), before);
    FontSpec fixed = arial(-13);
    fixed.fixed_pitch = true;
    EXPECT_EQ(text.text_width(fixed, "iii"), text.text_width(fixed, "WWW"));
    text.release_font_list();
    text.release_font_list();
    EXPECT_EQ(text.metrics(arial(-11)).line_height, 13);
}

TEST_F(Text, FixedPitchGivesEqualWidths) {
    FontSpec fixed = arial(-27, true);
    fixed.fixed_pitch = true;
    EXPECT_EQ(text.text_width(fixed, "iii"), text.text_width(fixed, "WWW"));
    EXPECT_LT(text.text_width(arial(-27, true), "iii"), text.text_width(arial(-27, true), "WWW"));
}

constexpr std::uint32_t paper = 0xff203040u;

int changed_pixels(const Pixmap& p, const Rect& area);

// Rows from the top where a text drawn at 0,0 leaves ink.
std::pair<int, int> ink_rows(TextRenderer& text, const FontSpec& font, const char* utf8) {
    Pixmap p(100, 60, paper);
    text.draw_text(p, p.bounds(), 0, 0, font, utf8);
    int first = -1, last = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) != paper) {
                if (first < 0) first = y;
                last = y;
            }
    return {first, last};
}

TEST_F(Text, LithuanianLettersAndQuotesHaveGlyphs) {
    EXPECT_EQ(text.text_width(arial(-13), ""), 0);
    EXPECT_GT(text.text_width(arial(-13), "Kūrėjas"), 0);
    // An accented letter has its base letter's advance; the empty box drawn
    // for a missing glyph is wider or narrower.
    const FontSpec big = arial(-40);
    const char* accented[] = {"ą", "č", "ę", "ė", "į", "š", "ų", "ū", "ž", "Ą", "Č", "Ę", "Ė", "Į", "Š", "Ų", "Ū", "Ž"};
    const char* plain[] = {"a", "c", "e", "e", "i", "s", "u", "u", "z", "A", "C", "E", "E", "I", "S", "U", "U", "Z"};
    for (int i = 0; i < 18; ++i)
        EXPECT_NEAR(text.text_width(big, accented[i]), text.text_width(big, plain[i]), 1) << accented[i];
    // The opening quote sits on the baseline, the closing one at the top.
    const int ascent = text.metrics(big).ascent;
    EXPECT_GT(ink_rows(text, big, "„").first, ascent / 2);
    EXPECT_LT(ink_rows(text, big, "“").second, ascent / 2);
}

// Characters the carried faces lack are drawn from a system face that has
// them, on the same baseline; what no face has is the carried face's box.
TEST_F(Text, SystemFacesLendTheCharactersTheCarriedOnesLack) {
    const FontSpec big = arial(-40);
    auto drawn = [&](const char* utf8) {
        Pixmap p(120, 60, paper);
        text.draw_text(p, p.bounds(), 0, 0, big, utf8);
        return p;
    };
    // An arrow (DejaVu Sans has it, the carried subset not) and a private-use
    // character that no font here has.
    const Pixmap arrow = drawn("\u2192"), nobody = drawn("\ue000"), other = drawn("\ue001");
    EXPECT_TRUE(nobody.pixels == other.pixels);
    EXPECT_FALSE(arrow.pixels == nobody.pixels);
    EXPECT_GT(changed_pixels(arrow, arrow.bounds()), 0);
    // The arrow sits at the middle of the line, not at its top.
    const auto [first, last] = ink_rows(text, big, "\u2192");
    EXPECT_GT(first, text.metrics(big).ascent / 4);
    EXPECT_LT(last, text.metrics(big).ascent);
}

TEST_F(Text, LayoutCharactersTakeRoomButShowNothing) {
    // A soft hyphen (Windows-1257 0xAD), a zero-width space and a byte order
    // mark after a letter: the letter alone is drawn, and the soft hyphen
    // still takes its room, as it did under the old text output.
    const FontSpec big = arial(-40);
    Pixmap alone(120, 60, paper), followed(120, 60, paper);
    text.draw_text(alone, alone.bounds(), 0, 0, big, "a");
    text.draw_text(followed, followed.bounds(), 0, 0, big, "a\u00ad\u200b\ufeff");
    EXPECT_TRUE(alone.pixels == followed.pixels);
    EXPECT_GT(text.text_width(big, "a\u00ad"), text.text_width(big, "a"));
}

int changed_pixels(const Pixmap& p, const Rect& area) {
    int n = 0;
    for (int y = area.y; y < area.bottom(); ++y)
        for (int x = area.x; x < area.right(); ++x) n += p.at(x, y) != paper;
    return n;
}

TEST_F(Text, DrawingStaysInsideClipAndPixmap) {
    const FontSpec big = arial(-40, true);
    struct Case {
        Rect clip;
        int x, y;
    } cases[] = {
        {{10, 8, 30, 20}, 0, 0},       // clip cuts the text on every side
        {{-50, -50, 500, 500}, -7, -9},  // clip beyond the pixmap, text over its top-left corner
        {{0, 0, 80, 50}, 50, 30},      // text over the bottom-right corner
    };
    for (const Case& c : cases) {
        Pixmap p(80, 50, paper);
        text.draw_text(p, c.clip, c.x, c.y, big, "WMWMWM");
        const Rect inside = c.clip.intersect(p.bounds());
        int outside = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (!inside.contains({x, y})) outside += p.at(x, y) != paper;
        EXPECT_EQ(outside, 0) << "clip " << c.clip.x << "," << c.clip.y;
        EXPECT_GT(changed_pixels(p, inside), 0) << "clip " << c.clip.x << "," << c.clip.y;
    }
    Pixmap p(80, 50, paper);
    text.draw_text(p, {0, 0, 80, 50}, 0, 0, big, "");
    text.draw_text(p, {}, 0, 0, big, "W");
    text.draw_text(p, {0, 0, 80, 50}, 0, 60, big, "W");
    EXPECT_EQ(changed_pixels(p, p.bounds()), 0);
}

TEST_F(Text, ColourAndUnderline) {
    FontSpec font = arial(-30, true);
    font.color = colors::red;
    Pixmap p(60, 40, 0xffffffffu);
    text.draw_text(p, p.bounds(), 5, 2, font, "I");
    int solid = 0;
    for (std::uint32_t px : p.pixels) {
        solid += px == 0xffff0000u;
        // Only blends of red over white.
        EXPECT_EQ((px >> 16) & 0xff, 0xffu) << std::hex << px;
        EXPECT_EQ((px >> 8) & 0xff, px & 0xff) << std::hex << px;
    }
    EXPECT_GT(solid, 20);

    // Blanks draw nothing, unless underlined.
    Pixmap blank(60, 40, paper);
    text.draw_text(blank, blank.bounds(), 0, 0, font, "    ");
    EXPECT_EQ(changed_pixels(blank, blank.bounds()), 0);
    font.underline = true;
    text.draw_text(blank, blank.bounds(), 0, 0, font, "    ");
    EXPECT_GT(changed_pixels(blank, blank.bounds()), 20);
    EXPECT_EQ(changed_pixels(blank, {0, 0, 60, 20}), 0);  // the line lies below the letters' middle
}

}  // namespace
}  // namespace skarvel
