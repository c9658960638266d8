#include "toolkit/paint.h"

#include <algorithm>

namespace skarvel {

namespace {

constexpr std::uint32_t opaque(Color c) { return 0xff000000u | c.rgb; }

std::uint32_t blend(std::uint32_t dst, std::uint32_t src) {
    std::uint32_t a = src >> 24;
    if (a == 0xff) return src;
    if (a == 0) return dst;
    auto mix = [a](std::uint32_t d, std::uint32_t s) { return (s * a + d * (255 - a) + 127) / 255; };
    std::uint32_t r = mix((dst >> 16) & 0xff, (src >> 16) & 0xff);
    std::uint32_t g = mix((dst >> 8) & 0xff, (src >> 8) & 0xff);
    std::uint32_t b = mix(dst & 0xff, src & 0xff);
    return 0xff000000u | (r << 16) | (g << 8) | b;
}

Color shade(int level) { return Color::from_rgb(level, level, level); }

}  // namespace

void fill_rect(const Canvas& target, const Rect& clip, const Rect& area, Color color) {
    Rect r = area.intersect(clip).intersect(target.bounds());
    std::uint32_t px = opaque(color);
    for (int y = r.y; y < r.bottom(); ++y) {
        std::fill_n(&target.at(r.x, y), r.width, px);
    }
}

void draw_picture(const Canvas& target, const Rect& clip, Point at, const Pixmap& picture) {
    Rect r = Rect{at.x, at.y, picture.width, picture.height}.intersect(clip).intersect(target.bounds());
    for (int y = r.y; y < r.bottom(); ++y) {
        const std::uint32_t* src = &picture.at(r.x - at.x, y - at.y);
        std::uint32_t* dst = &target.at(r.x, y);
        for (int x = 0; x < r.width; ++x) dst[x] = blend(dst[x], src[x]);
    }
}

void copy_picture(const Canvas& target, const Rect& clip, Point at, const Pixmap& picture) {
    Rect r = Rect{at.x, at.y, picture.width, picture.height}.intersect(clip).intersect(target.bounds());
    for (int y = r.y; y < r.bottom(); ++y)
        std::copy_n(&picture.at(r.x - at.x, y - at.y), r.width, &target.at(r.x, y));
}

void draw_bevel(const Canvas& target, const Rect& clip, const Rect& a, bool sunken) {
    Color light = colors::white, dark = shade(0x80), darkest = shade(0x40), face_light = shade(0xe4);
    if (sunken) {
        fill_rect(target, clip, {a.x, a.y, a.width, 1}, darkest);
        fill_rect(target, clip, {a.x, a.y, 1, a.height}, darkest);
        fill_rect(target, clip, {a.x + 1, a.y + 1, a.width - 2, 1}, dark);
        fill_rect(target, clip, {a.x + 1, a.y + 1, 1, a.height - 2}, dark);
        fill_rect(target, clip, {a.x, a.bottom() - 1, a.width, 1}, light);
        fill_rect(target, clip, {a.right() - 1, a.y, 1, a.height}, light);
        return;
    }
    fill_rect(target, clip, {a.x, a.y, a.width, 1}, light);
    fill_rect(target, clip, {a.x, a.y, 1, a.height}, light);
    fill_rect(target, clip, {a.x + 1, a.y + 1, a.width - 2, 1}, face_light);
    fill_rect(target, clip, {a.x + 1, a.y + 1, 1, a.height - 2}, face_light);
    fill_rect(target, clip, {a.x, a.bottom() - 1, a.width, 1}, darkest);
    fill_rect(target, clip, {a.right() - 1, a.y, 1, a.height}, darkest);
    fill_rect(target, clip, {a.x + 1, a.bottom() - 2, a.width - 2, 1}, dark);
    fill_rect(target, clip, {a.right() - 2, a.y + 1, 1, a.height - 2}, dark);
}

void draw_dotted_rect(const Canvas& target, const Rect& clip, const Rect& a, Color color) {
    Rect c = clip.intersect(target.bounds());
    std::uint32_t px = opaque(color);
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0 && c.contains({x, y})) target.at(x, y) = px;
    };
    for (int x = a.x; x < a.right(); ++x) {
        dot(x, a.y);
        dot(x, a.bottom() - 1);
    }
    for (int y = a.y; y < a.bottom(); ++y) {
        dot(a.x, y);
        dot(a.right() - 1, y);
    }
}

AcceleratedText apply_accelerator(std::string_view s) {
    AcceleratedText out;
    bool marked = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out.text += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '&') {  // && shows one &
            out.text += '&';
            ++i;
            continue;
        }
        if (i + 1 >= s.size()) break;  // a lone & at the end shows nothing
        // The next character (a whole UTF-8 sequence) is the marked one; only
        // the first mark of a caption is underlined.
        std::size_t len = 1;
        unsigned char lead = static_cast<unsigned char>(s[i + 1]);
        if (lead >= 0xf0) len = 4;
        else if (lead >= 0xe0) len = 3;
        else if (lead >= 0xc0) len = 2;
        len = std::min(len, s.size() - (i + 1));
        if (!marked) {
            out.underline_begin = out.text.size();
            out.underline_end = out.underline_begin + len;
            marked = true;
        }
        out.text.append(s.substr(i + 1, len));
        i += len;
    }
    return out;
}

std::vector<std::string> wrap_lines(TextRenderer& text, const FontSpec& font, std::string_view s,
                                    int width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    while (i <= s.size()) {
        if (i == s.size()) {
            flush();
            break;
        }
        if (s[i] == '\r' || s[i] == '\n') {
            flush();
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            ++i;
            continue;
        }
        // The next word with the blanks before it.
        std::size_t start = i;
        while (i < s.size() && s[i] == ' ') ++i;
        std::size_t word_start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\r' && s[i] != '\n') ++i;
        std::string_view word = s.substr(word_start, i - word_start);
        std::string candidate = line + std::string(s.substr(start, i - start));
        if (line.empty() || text.text_width(font, candidate) <= width) {
            line = line.empty() ? std::string(word) : candidate;
        } else {
            flush();
            line = std::string(word);
        }
    }
    return lines;
}

CaptionLayout lay_out_caption(TextRenderer& text, const Rect& box, std::string_view utf8, const FontSpec& font,
                              const TextLayout& layout) {
    CaptionLayout out;
    out.shown = apply_accelerator(utf8);
    out.metrics = text.metrics(font);
    out.line_height = std::max(1, out.metrics.line_height);
    std::vector<std::string> lines;
    if (layout.word_wrap) {
        lines = wrap_lines(text, font, out.shown.text, box.width);
    } else {
        lines.push_back(out.shown.text);
    }
    int y = box.y;
    if (layout.center_vertically) y = box.y + (box.height - out.line_height * int(lines.size())) / 2;
    // Each line is a piece of shown.text as it stands (wrapping only drops
    // the blanks and line breaks between lines), so the marked character is
    // found in whichever line holds it.
    std::size_t offset = 0;
    for (std::string& line : lines) {
        const std::size_t found = out.shown.text.find(line, offset);
        if (found != std::string::npos) offset = found;
        const int w = text.text_width(font, line);
        int x = box.x;
        if (layout.alignment == Alignment::center) x = box.x + (box.width - w) / 2;
        else if (layout.alignment == Alignment::right) x = box.right() - w;
        const std::size_t length = line.size();
        out.lines.push_back({std::move(line), x, y, w, offset});
        offset += length;
        y += out.line_height;
    }
    return out;
}

void draw_caption(TextRenderer& text, const Canvas& target, const Rect& clip, const Rect& box,
                  std::string_view utf8, const FontSpec& font, const TextLayout& layout) {
    Rect area = clip.intersect(box);
    if (area.empty() || utf8.empty()) return;
    const CaptionLayout laid = lay_out_caption(text, box, utf8, font, layout);
    const AcceleratedText& shown = laid.shown;
    const bool marked = shown.underline_end > shown.underline_begin;
    for (const CaptionLine& line : laid.lines) {
        if (line.y >= area.bottom()) break;
        if (line.y + laid.line_height > area.y) {
            text.draw_text(target, area, line.x, line.y, font, line.text);
            if (marked && shown.underline_begin >= line.offset &&
                shown.underline_end <= line.offset + line.text.size()) {
                std::string_view l(line.text);
                int ux = line.x + text.text_width(font, l.substr(0, shown.underline_begin - line.offset));
                int uw = text.text_width(font, l.substr(shown.underline_begin - line.offset,
                                                        shown.underline_end - shown.underline_begin));
                int uy = line.y + laid.metrics.ascent + 1;
                fill_rect(target, area, {ux, uy, uw, 1}, font.color);
            }
        }
    }
}

}  // namespace skarvel
