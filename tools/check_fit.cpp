/*
 * Lays a text out as a caption in its label and turns an overflow into one message. Height is
 * judged first and returns at once when lines are missing, so widths are compared only for a text
 * whose lines all show. Among those, the first line that sticks out decides the message. The
 * layout is made once and shared by both checks; only the cut text at the right edge needs further
 * measuring.
 */
#include "tools/check_fit.h"

#include <algorithm>

#include "catalogue/text.h"
#include "toolkit/paint.h"

namespace skarvel::tool {
namespace {

std::string px(int n) { return std::to_string(n) + " px"; }

std::string lines(int n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); }

// The last few words of a line, to find it in the text.
std::string tail_of(const std::string& utf8) {
    // Up to 24 bytes stay whole. A longer line keeps about its last 20: with 30 ASCII bytes the
    // tail starts at byte 10. If that lands inside a UTF-8 character, the start moves back to its
    // first byte, so the tail can be slightly longer than 20.
    if (utf8.size() <= 24) return "\"" + utf8 + "\"";
    std::size_t from = utf8.size() - 20;
    while (from > 0 && (static_cast<unsigned char>(utf8[from]) & 0xC0) == 0x80) --from;
    return "\"..." + utf8.substr(from) + "\"";
}

// The part of a line that fits the first `width` pixels from its left.
std::string fitting_prefix(TextRenderer& text, const FontSpec& font, const std::string& line, int width) {
    std::size_t end = 0;
    // Runs to line.size() inclusive so that the whole line can be accepted too. Continuation bytes
    // are skipped, which keeps a character from being split. Each prefix is measured whole, and a
    // negative width leaves the result empty.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
        if (text.text_width(font, std::string_view(line).substr(0, i)) > width) break;
        end = i;
    }
    return line.substr(0, end);
}

}  // namespace

std::optional<std::string> fit_problem(TextRenderer& text, const ControlRow& row, std::string_view bytes,
                                       std::string_view what) {
    const Rect box = row.bounds;
    const CaptionLayout laid = lay_out_caption(text, box, decode_for_display(bytes), row.font,
                                               TextLayout{row.alignment, row.center_vertically, row.word_wrap});
    const std::string label = std::string(row.name) + " (" + std::to_string(box.width) + "x" +
                              std::to_string(box.height) + ")";
    // Lines below the label are not drawn. A line cut below its baseline
    // loses only the tails of g, j, p and y and still reads; one cut higher
    // shows as a sliver of letters.
    const int readable = std::max(1, laid.metrics.ascent);
    int whole = 0;
    const CaptionLine* partial = nullptr;
    for (const CaptionLine& line : laid.lines) {
        // With the box bottom at 40, an ascent of 12 and lines at 0, 16 and 32, two lines are
        // whole; the third needs 44 and becomes the partial one with 8 px showing.
        if (line.y + readable <= box.bottom()) ++whole;
        else if (line.y < box.bottom() && !partial) partial = &line;
    }
    const int needed = static_cast<int>(laid.lines.size());
    if (needed > whole) {
        std::string message = std::string(what) + " needs " + lines(needed) + " of " + px(laid.line_height) +
                              " in " + label + ", which shows " + lines(whole);
        if (partial) {
            const int shown = box.bottom() - partial->y;
            message += ", then the top " + px(shown) + " of line " + std::to_string(whole + 1) + " (" +
                       tail_of(partial->text) + ") as a sliver";
        }
        const int lost_from = whole + (partial ? 2 : 1);
        if (lost_from <= needed)
            message += (lost_from == needed ? "; line " + std::to_string(needed) + " is not shown"
                                            : "; lines " + std::to_string(lost_from) + " to " +
                                                  std::to_string(needed) + " are not shown") +
                       " (the text ends " + tail_of(laid.lines.back().text) + ")";
        return message;
    }
    for (const CaptionLine& line : laid.lines) {
        const int left = std::max(0, box.x - line.x);
        const int right = std::max(0, line.x + line.width - box.right());
        if (left == 0 && right == 0) continue;
        const std::string wide = std::string(what) + " is " + px(line.width) + " wide in " + label + ": ";
        if (left > 0)
            return wide + "the window shows it cut at both ends (" + px(left) + " on the left, " + px(right) +
                   " on the right)";
        const std::string kept = fitting_prefix(text, row.font, line.text, box.right() - line.x);
        // The line number comes from the element's address, so the loop must bind by reference; a
        // copy would not lie in the vector.
        std::string where = needed > 1 ? "line " + std::to_string(&line - laid.lines.data() + 1) + " is cut" : "cut";
        return wide + where + " at the right by " + px(right) + ", after \"" + kept + "\"";
    }
    return std::nullopt;
}

}  // namespace skarvel::tool
