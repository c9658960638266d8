#include "toolkit/paint.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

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

// Everything below takes window units (clip, areas, positions) and draws
// into the canvas's pixels, `scale` of them per unit each way.

void fill_rect(const Canvas& target, const Rect& clip, const Rect& area, Color color) {
    Rect r = target.to_pixels(area.intersect(clip)).intersect(target.bounds());
    std::uint32_t px = opaque(color);
    for (int y = r.y; y < r.bottom(); ++y) {
        std::fill_n(&target.at(r.x, y), r.width, px);
    }
}

namespace {

// Where each pixel of a picture enlarged `scale` times samples it along one
// axis: between source pixels `first` and `first + 1` (the last one stands
// for both at the far edge), `weight` / 256 of the way. Pixel centres are
// matched, so the picture neither shifts nor loses its edges.
struct Taps {
    std::vector<int> first, second;
    std::vector<std::uint32_t> weight;
};

Taps taps(int begin, int end, int origin, int scale, int size) {
    Taps t;
    for (int p = begin; p < end; ++p) {
        // (p - origin + 0.5) / scale - 0.5 source pixels, in 256ths.
        const int at = ((2 * (p - origin) + 1) * 256) / (2 * scale) - 128;
        int first = at >= 0 ? at / 256 : -1;
        std::uint32_t weight = std::uint32_t(at - first * 256);
        if (first < 0) first = 0, weight = 0;
        if (first >= size - 1) first = size - 1, weight = 0;
        t.first.push_back(first);
        t.second.push_back(std::min(first + 1, size - 1));
        t.weight.push_back(weight);
    }
    return t;
}

// An opaque pixel `weight` / 256 of the way from `p` to `q`, rounded: red
// and blue side by side in one word, green in another.
inline std::uint32_t mix(std::uint32_t p, std::uint32_t q, std::uint32_t weight) {
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t rb = (((p & 0xff00ffu) * keep + (q & 0xff00ffu) * weight + 0x800080u) >> 8) & 0xff00ffu;
    const std::uint32_t g = (((p & 0xff00u) * keep + (q & 0xff00u) * weight + 0x8000u) >> 8) & 0xff00u;
    return 0xff000000u | rb | g;
}

// An opaque picture is filtered along x once per source row it needs, then
// each pixel row mixes two such rows: the whole window's background at
// twice the scale is a few milliseconds.
void enlarge_opaque(const Canvas& target, const Rect& r, const Taps& columns, const Taps& rows, const Pixmap& picture) {
    std::vector<std::uint32_t> upper(std::size_t(r.width)), lower(std::size_t(r.width));
    int upper_row = -1, lower_row = -1;
    const auto filter = [&](int source_row, std::vector<std::uint32_t>& out) {
        const std::uint32_t* src = &picture.at(0, source_row);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = mix(src[columns.first[i]], src[columns.second[i]], columns.weight[i]);
    };
    for (int j = 0; j < r.height; ++j) {
        const int first = rows.first[std::size_t(j)], second = rows.second[std::size_t(j)];
        if (first != upper_row) {
            if (first == lower_row) {  // moving down: the lower row becomes the upper one
                std::swap(upper, lower);
                std::swap(upper_row, lower_row);
            } else {
                filter(first, upper);
                upper_row = first;
            }
        }
        if (second != lower_row) {
            filter(second, lower);
            lower_row = second;
        }
        const std::uint32_t weight = rows.weight[std::size_t(j)];
        std::uint32_t* dst = &target.at(r.x, r.y + j);
        for (std::size_t i = 0; i < upper.size(); ++i) dst[i] = mix(upper[i], lower[i], weight);
    }
}

// `picture` enlarged `scale` times with bilinear filtering, its top-left at
// `at` (pixels), into the pixels of `r`. A picture with see-through pixels
// is filtered with its colours weighed by their alpha and blended.
void draw_enlarged(const Canvas& target, const Rect& r, Point at, int scale, const Pixmap& picture, bool see_through) {
    if (r.empty() || picture.width <= 0 || picture.height <= 0) return;
    const Taps columns = taps(r.x, r.right(), at.x, scale, picture.width);
    const Taps rows = taps(r.y, r.bottom(), at.y, scale, picture.height);
    if (!see_through) return enlarge_opaque(target, r, columns, rows, picture);
    for (int j = 0; j < r.height; ++j) {
        const std::uint32_t* upper = &picture.at(0, rows.first[std::size_t(j)]);
        const std::uint32_t* lower = &picture.at(0, rows.second[std::size_t(j)]);
        const std::uint32_t wy = rows.weight[std::size_t(j)];
        std::uint32_t* dst = &target.at(r.x, r.y + j);
        for (int i = 0; i < r.width; ++i) {
            const std::size_t a = std::size_t(columns.first[std::size_t(i)]),
                              b = std::size_t(columns.second[std::size_t(i)]);
            const std::uint32_t wx = columns.weight[std::size_t(i)];
            const std::uint32_t w[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
            const std::uint32_t p[4] = {upper[a], upper[b], lower[a], lower[b]};
            std::uint64_t alpha = 0, channel[3] = {};
            for (int k = 0; k < 4; ++k) {
                const std::uint64_t weighed = std::uint64_t(w[k]) * (p[k] >> 24);
                alpha += weighed;
                channel[0] += weighed * ((p[k] >> 16) & 0xff);
                channel[1] += weighed * ((p[k] >> 8) & 0xff);
                channel[2] += weighed * (p[k] & 0xff);
            }
            if (alpha == 0) continue;
            std::uint32_t out = std::uint32_t((alpha + 32768) >> 16) << 24;
            for (int c = 0; c < 3; ++c) out |= std::uint32_t((channel[c] + alpha / 2) / alpha) << (16 - 8 * c);
            dst[i] = blend(dst[i], out);
        }
    }
}

}  // namespace

void draw_picture(const Canvas& target, const Rect& clip, Point at, const Pixmap& picture) {
    const Rect shown = Rect{at.x, at.y, picture.width, picture.height}.intersect(clip);
    Rect r = target.to_pixels(shown).intersect(target.bounds());
    if (target.scale != 1) return draw_enlarged(target, r, {at.x * target.scale, at.y * target.scale}, target.scale, picture, true);
    for (int y = r.y; y < r.bottom(); ++y) {
        const std::uint32_t* src = &picture.at(r.x - at.x, y - at.y);
        std::uint32_t* dst = &target.at(r.x, y);
        for (int x = 0; x < r.width; ++x) dst[x] = blend(dst[x], src[x]);
    }
}

void copy_picture(const Canvas& target, const Rect& clip, Point at, const Pixmap& picture) {
    const Rect shown = Rect{at.x, at.y, picture.width, picture.height}.intersect(clip);
    Rect r = target.to_pixels(shown).intersect(target.bounds());
    if (target.scale != 1) return draw_enlarged(target, r, {at.x * target.scale, at.y * target.scale}, target.scale, picture, false);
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
    Rect c = clip.intersect(target.area());
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0 && c.contains({x, y})) fill_rect(target, c, {x, y, 1, 1}, color);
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

void draw_frame(const Canvas& target, const Rect& clip, const Rect& a, Color color, int t) {
    fill_rect(target, clip, {a.x, a.y, a.width, t}, color);
    fill_rect(target, clip, {a.x, a.bottom() - t, a.width, t}, color);
    fill_rect(target, clip, {a.x, a.y, t, a.height}, color);
    fill_rect(target, clip, {a.right() - t, a.y, t, a.height}, color);
}

void draw_focus_mark(const Canvas& target, const Rect& clip, const Rect& a) {
    Rect c = clip.intersect(target.area());
    auto dot = [&](int x, int y) {
        if (c.contains({x, y})) fill_rect(target, c, {x, y, 1, 1}, ((x + y) & 1) ? colors::white : colors::window_text);
    };
    // Two pixels wide, in a chequer: a single dotted line is lost on a busy picture.
    for (int ring = 0; ring < 2; ++ring) {
        const Rect r{a.x + ring, a.y + ring, a.width - 2 * ring, a.height - 2 * ring};
        for (int x = r.x; x < r.right(); ++x) {
            dot(x, r.y);
            dot(x, r.bottom() - 1);
        }
        for (int y = r.y; y < r.bottom(); ++y) {
            dot(r.x, y);
            dot(r.right() - 1, y);
        }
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

FontSpec font_in_pixels(const FontSpec& font, int scale) {
    if (scale == 1) return font;
    FontSpec out = font;
    // Both Windows conventions scale alike: the em height and the cell height.
    // No height at all is the em of 13 the definitions assume.
    out.height = (font.height == 0 ? -13 : font.height) * scale;
    return out;
}

void draw_caption(TextRenderer& text, const Canvas& target, const Rect& clip, const Rect& box,
                  std::string_view utf8, const FontSpec& font, const TextLayout& layout) {
    Rect area = clip.intersect(box);
    if (area.empty() || utf8.empty()) return;
    // Lines are broken and placed in window units, as the window is laid out
    // (and as the collection checker measures); each line is then drawn in
    // pixels at the font's size in pixels, so a larger scale gives sharper
    // text, not larger dots. Alignment and vertical centring are redone in
    // pixels, where the line's own width is known.
    const CaptionLayout laid = lay_out_caption(text, box, utf8, font, layout);
    const AcceleratedText& shown = laid.shown;
    const bool marked = shown.underline_end > shown.underline_begin;
    const int s = std::max(1, target.scale);
    const FontSpec pixel_font = font_in_pixels(font, s);
    const FontMetrics pixel_metrics = s == 1 ? laid.metrics : text.metrics(pixel_font);
    const int pixel_line = s == 1 ? laid.line_height : std::max(1, pixel_metrics.line_height);
    const Rect pixel_area = target.to_pixels(area);
    const Rect pixel_box = target.to_pixels(box);
    int centring = 0;  // moves every line when the block is centred vertically
    if (s != 1 && layout.center_vertically && !laid.lines.empty()) {
        const int lines = int(laid.lines.size());
        centring = (pixel_box.y + (pixel_box.height - pixel_line * lines) / 2) - laid.lines.front().y * s;
    }
    for (std::size_t i = 0; i < laid.lines.size(); ++i) {
        const CaptionLine& line = laid.lines[i];
        if (line.y >= area.bottom()) break;
        if (line.y + laid.line_height <= area.y) continue;
        int x = line.x, y = line.y;
        if (s != 1) {
            const int width = text.text_width(pixel_font, line.text);
            x = pixel_box.x;
            if (layout.alignment == Alignment::center) x = pixel_box.x + (pixel_box.width - width) / 2;
            else if (layout.alignment == Alignment::right) x = pixel_box.right() - width;
            y = (line.y - laid.lines.front().y) / laid.line_height * pixel_line + laid.lines.front().y * s + centring;
        }
        text.draw_text(target, pixel_area, x, y, pixel_font, line.text);
        if (marked && shown.underline_begin >= line.offset &&
            shown.underline_end <= line.offset + line.text.size()) {
            std::string_view l(line.text);
            int ux = x + text.text_width(pixel_font, l.substr(0, shown.underline_begin - line.offset));
            int uw = text.text_width(pixel_font, l.substr(shown.underline_begin - line.offset,
                                                          shown.underline_end - shown.underline_begin));
            int uy = y + pixel_metrics.ascent + s;
            const Rect underline = Rect{ux, uy, uw, s}.intersect(pixel_area).intersect(target.bounds());
            const std::uint32_t px = opaque(font.color);
            for (int py = underline.y; py < underline.bottom(); ++py)
                std::fill_n(&target.at(underline.x, py), underline.width, px);
        }
    }
}

}  // namespace skarvel
