// Software drawing into a form's surface: fills, pictures, bevels and text
// laid out the way the old toolkit drew labels. Positions and sizes are in
// window units; a canvas of a larger scale gets pictures enlarged smoothly
// and text drawn at the larger size.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/geometry.h"
#include "toolkit/media.h"
#include "toolkit/pixmap.h"

namespace skarvel {

void fill_rect(const Canvas& target, const Rect& clip, const Rect& area, Color color);
// Copies `picture` with its top-left at `at`, blending pixels that are not opaque.
void draw_picture(const Canvas& target, const Rect& clip, Point at, const Pixmap& picture);
// The same for a picture without see-through pixels: copied row by row.
void copy_picture(const Canvas& target, const Rect& clip, Point at, const Pixmap& picture);
// A raised (or sunken) 3D frame one or two pixels wide, as push buttons have.
void draw_bevel(const Canvas& target, const Rect& clip, const Rect& area, bool sunken);
void draw_dotted_rect(const Canvas& target, const Rect& clip, const Rect& area, Color color);
// A solid frame `thickness` units wide along the inside of `area`.
void draw_frame(const Canvas& target, const Rect& clip, const Rect& area, Color color, int thickness);
// The keyboard focus around a control that is not a button: dots in black and
// white by turns, so that it shows on a light background, a dark one and a
// picture alike.
void draw_focus_mark(const Canvas& target, const Rect& clip, const Rect& area);

// A caption with the accelerator rule applied: a single & is dropped and marks
// the next character, && shows one &.
struct AcceleratedText {
    std::string text;                      // what is drawn
    std::size_t underline_begin = 0;       // byte range of the marked character
    std::size_t underline_end = 0;         // equal to begin when nothing is marked
};
AcceleratedText apply_accelerator(std::string_view utf8);

struct TextLayout {
    Alignment alignment = Alignment::left;
    bool center_vertically = false;
    bool word_wrap = false;
};

// Lines of a wrapped text: breaks at blanks and line breaks; a word wider
// than the line stays whole and is clipped.
std::vector<std::string> wrap_lines(TextRenderer& text, const FontSpec& font, std::string_view utf8,
                                    int width);

// Where each line of a caption goes inside `box` (unclipped: a line may
// stand out of the box on any side). Painting draws these lines, and the
// collection checker measures them to say what the window will cut.
struct CaptionLine {
    std::string text;
    int x = 0, y = 0;  // top-left
    int width = 0;
    std::size_t offset = 0;  // where the line starts in the shown text
};
struct CaptionLayout {
    AcceleratedText shown;
    FontMetrics metrics;
    int line_height = 1;
    std::vector<CaptionLine> lines;
};
CaptionLayout lay_out_caption(TextRenderer& text, const Rect& box, std::string_view utf8, const FontSpec& font,
                              const TextLayout& layout);

// The font drawn `scale` times larger, for text drawn in a canvas's pixels.
FontSpec font_in_pixels(const FontSpec& font, int scale);

// Draws a caption inside `box`, clipped to box and `clip` (window units).
void draw_caption(TextRenderer& text, const Canvas& target, const Rect& clip, const Rect& box,
                  std::string_view utf8, const FontSpec& font, const TextLayout& layout);

}  // namespace skarvel
