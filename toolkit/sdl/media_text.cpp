// Text with SDL_ttf, faces found through fontconfig.
//
// Sizes follow the Windows font conventions the window definitions are written
// in: a negative height is the em height in pixels, which is SDL_ttf's point
// size at its 72 dpi; a positive height is the cell height (ascent plus
// descent) and is turned into the em height that gives that cell. A line is
// the cell high: the old labels put lines that far apart.
//
// In this file: choose_face (family, weight and pitch to a font file),
// code_points (UTF-8 decoding), the glyph cache and blending, and
// SdlTextRenderer (metrics, widths, drawing, underline, sizes, open fonts).
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "toolkit/error.h"
#include "toolkit/media.h"
#include "toolkit/sdl/media_internal.h"

namespace skarvel::media_detail {
namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Families of the old system that fontconfig knows nothing useful about.
// "MS Sans Serif" was an 8-point bitmap font drawn 13 pixels high with an
// 11-pixel em; Liberation Sans at the same em height keeps the width of each
// title close to what the layout was made for (DejaVu Sans runs wider).
std::string substitute_family(const std::string& family) {
    const std::string key = lower(family);
    if (key == "ms sans serif" || key == "ms shell dlg" || key == "ms shell dlg 2" || key == "system")
        return "Liberation Sans";
    if (key.empty()) return "sans-serif";
    return family;
}

struct Match {
    FaceChoice face;
    bool fixed_pitch = false;
    bool found = false;
};

Match match_family(const std::string& family, bool bold) {
    Match result;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // No FC_SPACING in the request: the match would copy it into the answer
    // for a face that has none, and we need the face's own pitch.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &status);
    FcPatternDestroy(pattern);
    if (!found) return result;

    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
        result.found = true;
        result.face.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) result.face.index = index;
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        result.face.synthetic_bold = bold && weight < FC_WEIGHT_DEMIBOLD;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(found, FC_SPACING, 0, &spacing);
        result.fixed_pitch = spacing == FC_MONO || spacing == FC_CHARCELL;
    }
    FcPatternDestroy(found);
    return result;
}

}  // namespace

FaceChoice choose_face(const std::string& family, bool bold, bool fixed_pitch) {
    if (!FcInit()) throw ToolkitError("Cannot read the font configuration");
    const std::string wanted = substitute_family(family);
    Match m = match_family(wanted, bold);
    // The Windows font mapper weighs pitch above the face name: a fixed-pitch
    // request for a proportional family gets the system's fixed-pitch face.
    if (fixed_pitch && !(m.found && m.fixed_pitch)) {
        for (const char* fallback : {"Courier New", "monospace"}) {
            Match f = match_family(fallback, bold);
            if (f.found && f.fixed_pitch) {
                m = f;
                break;
            }
        }
    }
    if (!m.found) throw ToolkitError("No font found for \"" + family + "\"");
    return m.face;
}

namespace {

// UTF-8 to code points; a byte that starts no valid sequence stands for
// U+FFFD, and a NUL ends the line.
std::u32string code_points(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead == 0) break;
        int length = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2 : lead >= 0xe0 && lead < 0xf0 ? 3
                                   : lead >= 0xf0 && lead < 0xf5 ? 4 : 0;
        char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = i + k < utf8.size() ? static_cast<unsigned char>(utf8[i + k]) : 0;
            if ((next & 0xc0) != 0x80) {
                length = 0;
                break;
            }
            cp = cp << 6 | (next & 0x3f);
        }
        const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        if (length == 0 || overlong || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000)) {
            out += U'\ufffd';
            ++i;
        } else {
            out += cp;
            i += length;
        }
    }
    return out;
}

// One glyph's coverage, cropped to its ink, placed relative to the pen
// position on the line's top edge.
struct Glyph {
    int advance = 0;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> coverage;  // width * height
};

struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

// An open face at one size, with the glyphs drawn from it so far.
struct OpenFont {
    std::unique_ptr<TTF_Font, FontCloser> font;
    std::unordered_map<char32_t, Glyph> glyphs;
    int underline_top = -1, underline_height = 0;  // found on first use
};

// Coverage of a rendered surface, cropped to its ink; `left` and `top` are
// where the surface's corner lies, and are moved with the crop.
void take_coverage(SDL_Surface* rendered, Glyph& g, int left, int top) {
    // SDL_ttf's blended glyphs come in ARGB8888 already; a copy is for others.
    SDL_Surface* argb = rendered->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(rendered)
                            ? rendered
                            : SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return;
    auto alpha = [argb](int x, int y) {
        return static_cast<std::uint8_t>(
            reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(argb->pixels) + std::size_t(y) * argb->pitch)[x] >> 24);
    };
    int x0 = argb->w, x1 = -1, y0 = argb->h, y1 = -1;
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
            if (alpha(x, y)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 >= 0) {
        g.left = left + x0, g.top = top + y0, g.width = x1 - x0 + 1, g.height = y1 - y0 + 1;
        g.coverage.resize(std::size_t(g.width) * g.height);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) g.coverage[std::size_t(y) * g.width + x] = alpha(x0 + x, y0 + y);
    }
    if (argb != rendered) SDL_FreeSurface(argb);
}

// Colour (r, g, b) with coverage `a` over `dst`, both straight alpha.
std::uint32_t blend(std::uint32_t dst, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    const std::uint32_t da = dst >> 24, dr = (dst >> 16) & 0xff, dg = (dst >> 8) & 0xff, db = dst & 0xff;
    if (da == 0xff) {
        auto mix = [a](std::uint32_t s, std::uint32_t d) { return (s * a + d * (255 - a) + 127) / 255; };
        return 0xff000000u | mix(r, dr) << 16 | mix(g, dg) << 8 | mix(b, db);
    }
    const std::uint32_t below = da * (255 - a);  // scaled by 255
    const std::uint32_t out_a255 = a * 255 + below;
    if (out_a255 == 0) return 0;
    auto mix = [&](std::uint32_t s, std::uint32_t d) { return (s * a * 255 + d * below + out_a255 / 2) / out_a255; };
    return ((out_a255 + 127) / 255) << 24 | mix(r, dr) << 16 | mix(g, dg) << 8 | mix(b, db);
}

// Glyphs are placed one after another by their advances, without kerning or
// ligatures, as the old system's text output did: a line is as wide as the
// sum of its advances, and text_width and draw_text always agree.
class SdlTextRenderer final : public TextRenderer {
public:
    FontMetrics metrics(const FontSpec& spec) override {
        TTF_Font* f = font(spec).font.get();
        // SDL_ttf rounds the descent down but the cell up; Windows rounds both
        // up, so that ascent and descent fill the cell exactly.
        const int ascent = TTF_FontAscent(f), cell = TTF_FontHeight(f);
        return {ascent, cell - ascent, cell};
    }

    int text_width(const FontSpec& spec, std::string_view utf8) override {
        const std::u32string text = code_points(utf8);
        if (text.empty()) return 0;
        OpenFont& f = font(spec);
        int width = 0;
        for (char32_t c : text) width += glyph(f, c).advance;
        return width;
    }

    void draw_text(Pixmap& target, const Rect& clip, int x, int y, const FontSpec& spec,
                   std::string_view utf8) override {
        const Rect area = clip.intersect(target.bounds());
        if (area.empty() || x >= area.right() || y >= area.bottom()) return;
        const std::u32string text = code_points(utf8);
        if (text.empty()) return;
        OpenFont& f = font(spec);
        const std::uint32_t r = spec.color.r(), g = spec.color.g(), b = spec.color.b();

        int pen = x;
        for (char32_t c : text) {
            const Glyph& gl = glyph(f, c);
            const int gx = pen + gl.left, gy = y + gl.top;
            const Rect box = Rect{gx, gy, gl.width, gl.height}.intersect(area);
            for (int py = box.y; py < box.bottom(); ++py)
                for (int px = box.x; px < box.right(); ++px) {
                    const std::uint32_t a = gl.coverage[std::size_t(py - gy) * gl.width + (px - gx)];
                    if (a) target.at(px, py) = blend(target.at(px, py), r, g, b, a);
                }
            pen += gl.advance;
            if (pen >= area.right() && !spec.underline) break;
        }
        if (spec.underline) {
            find_underline(f);
            const Rect line = Rect{x, y + f.underline_top, pen - x, f.underline_height}.intersect(area);
            for (int py = line.y; py < line.bottom(); ++py)
                for (int px = line.x; px < line.right(); ++px) target.at(px, py) = blend(target.at(px, py), r, g, b, 255);
        }
    }

private:
    const Glyph& glyph(OpenFont& f, char32_t c) {
        auto it = f.glyphs.find(c);
        if (it != f.glyphs.end()) return it->second;
        Glyph g;
        TTF_Font* font = f.font.get();
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &advance) == 0) {
            g.advance = advance;
            // SDL_ttf puts the pen this far into a glyph's surface: right of
            // a part that reaches left of the pen, below a part that rises
            // over the face's ascent.
            const int pen_x = std::max(0, -minx), line_top = std::max(0, maxy - TTF_FontAscent(font));
            if (SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255})) {
                take_coverage(rendered, g, -pen_x, -line_top);
                SDL_FreeSurface(rendered);
            }
        }
        return f.glyphs.emplace(c, std::move(g)).first->second;
    }

    // SDL_ttf knows where the face wants its underline; a blank drawn with
    // the underline style shows it.
    static void find_underline(OpenFont& f) {
        if (f.underline_top >= 0) return;
        TTF_Font* font = f.font.get();
        const int style = TTF_GetFontStyle(font);
        TTF_SetFontStyle(font, style | TTF_STYLE_UNDERLINE);
        Glyph probe;
        if (SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, U' ', SDL_Color{255, 255, 255, 255})) {
            take_coverage(rendered, probe, 0, 0);
            SDL_FreeSurface(rendered);
        }
        TTF_SetFontStyle(font, style);
        if (probe.height > 0) {
            f.underline_top = probe.top;
            f.underline_height = probe.height;
        } else {  // a face without underline metrics: one pixel below the baseline
            f.underline_top = TTF_FontAscent(font) + 1;
            f.underline_height = 1;
        }
    }

    // The size SDL_ttf is asked for: the em height in pixels.
    int em_height(const FaceChoice& face, int height) {
        if (height < 0) return std::clamp(-height, 1, 2000);
        if (height == 0) return 13;  // the default the window definitions assume
        // Measure the cell at an em of `height` and scale: cell and em are proportional.
        TTF_Font* probe = open({face.file, face.index, height, false}).font.get();
        const int cell = std::max(1, TTF_FontHeight(probe));
        return std::clamp(static_cast<int>(std::lround(double(height) * height / cell)), 1, 2000);
    }

    using FaceKey = std::tuple<std::string, bool, bool>;  // family, bold, fixed pitch
    struct FontKey {
        std::string file;
        int index;
        int em;
        bool synthetic_bold;
        auto operator<=>(const FontKey&) const = default;
    };

    OpenFont& open(const FontKey& key) {
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        TTF_Font* f = TTF_OpenFontIndex(key.file.c_str(), key.em, key.index);
        if (!f) throw ToolkitError("Cannot open the font " + key.file + " (" + TTF_GetError() + ")");
        TTF_SetFontStyle(f, key.synthetic_bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        OpenFont opened;
        opened.font.reset(f);
        return fonts_.emplace(key, std::move(opened)).first->second;
    }

    OpenFont& font(const FontSpec& spec) {
        const FaceKey face_key{spec.family, spec.bold, spec.fixed_pitch};
        auto face = faces_.find(face_key);
        if (face == faces_.end())
            face = faces_.emplace(face_key, choose_face(spec.family, spec.bold, spec.fixed_pitch)).first;
        const FaceChoice& choice = face->second;
        return open({choice.file, choice.index, em_height(choice, spec.height), choice.synthetic_bold});
    }

    std::map<FaceKey, FaceChoice> faces_;
    std::map<FontKey, OpenFont> fonts_;
};

}  // namespace

std::unique_ptr<TextRenderer> make_text_renderer() { return std::make_unique<SdlTextRenderer>(); }

}  // namespace skarvel::media_detail
