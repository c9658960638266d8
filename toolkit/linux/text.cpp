// Text with FreeType, in the faces the program carries (assets/fonts);
// fontconfig, opened at run time, finds the system's faces for other
// families and for characters the carried faces lack (toolkit/linux/fontconfig.h).
//
// Sizes follow the Windows font conventions the window definitions are written
// in: a negative height is the em height in pixels (the size at 72 dpi); a
// positive height is the cell height (ascent plus descent) and is turned into
// the em height that gives that cell. A line is the cell high: the old labels
// put lines that far apart.
//
// Glyphs are drawn one by one, hinted, in 256 levels of coverage. FreeType is
// used directly, not through SDL_ttf: SDL_ttf shapes every glyph with
// HarfBuzz, which this layout never needs and which brought HarfBuzz and GLib
// into every start of the program. The metrics, the synthetic bold and the
// underline are the ones SDL_ttf gave, so text looks as it did.
//
// In this file: choose_face (family, weight and pitch to a face),
// code_points (UTF-8 decoding), the glyph cache and blending, and
// FreeTypeTextRenderer (metrics, widths, drawing, underline, sizes, open
// fonts).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "assets/fonts/carried_fonts.h"
#include "toolkit/error.h"
#include "toolkit/media.h"
#include "toolkit/linux/fontconfig.h"
#include "toolkit/media/internal.h"

namespace skarvel::media_detail {
namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The families the window definitions ask for, and the carried face that
// stands in for each. Liberation Sans has Arial's metrics and Liberation
// Mono Courier New's. "MS Sans Serif" was an 8-point bitmap font drawn 13
// pixels high with an 11-pixel em; Liberation Sans at the same em height
// keeps the width of each title close to what the layout was made for.
enum class Carried { none, sans, mono };

Carried carried_family(const std::string& family) {
    const std::string key = lower(family);
    for (const char* sans : {"", "arial", "ms sans serif", "ms shell dlg", "ms shell dlg 2", "system", "sans-serif",
                             "sans", "helvetica", "liberation sans", "arimo", "skarvel sans"})
        if (key == sans) return Carried::sans;
    for (const char* mono : {"courier new", "courier", "monospace", "liberation mono", "cousine", "skarvel mono"})
        if (key == mono) return Carried::mono;
    return Carried::none;
}

FaceChoice carried_face(Carried kind, bool bold) {
    FaceChoice face;
    face.file = std::string(kind == Carried::mono ? "SkarvelMono" : "SkarvelSans") + (bold ? "-Bold.ttf" : "-Regular.ttf");
    return face;
}

}  // namespace

FaceChoice choose_face(const std::string& family, bool bold, bool fixed_pitch) {
    const Carried kind = carried_family(family);
    // The Windows font mapper weighs pitch above the face name: a fixed-pitch
    // request for a proportional family gets the fixed-pitch face.
    if (kind == Carried::mono || (fixed_pitch && kind == Carried::sans)) return carried_face(Carried::mono, bold);
    if (kind == Carried::sans) return carried_face(Carried::sans, bold);
    // Another family: the system's face for it, if it has one of the pitch
    // asked for; else the carried face of that pitch.
    if (const auto found = system_fonts::match(family, bold); found && (found->fixed_pitch || !fixed_pitch))
        return found->face;
    return carried_face(fixed_pitch ? Carried::mono : Carried::sans, bold);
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

struct FaceCloser {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};

// An open face at one size, with its metrics and the glyphs drawn from it so far.
struct OpenFont {
    std::unique_ptr<FT_FaceRec_, FaceCloser> face;
    int ascent = 0;            // pixels above the baseline, rounded up
    int cell = 0;              // ascent plus descent, rounded up as a whole
    int bold_overhang = 0;     // pixels a synthetic bold widens each glyph by
    int underline_top = 0;     // from the cell's top
    int underline_height = 1;
    int em = 0;
    // For a carried face, the family whose system faces lend it the
    // characters it lacks; empty for a system face.
    std::string lender;
    bool bold = false;
    std::unordered_map<char32_t, Glyph> glyphs;
};

// Characters that only steer layout (the soft hyphen, joiners, direction
// marks, variation selectors, the byte order mark): they take their room but
// show nothing, as SDL_ttf's shaping had them.
bool invisible(char32_t c) {
    return c == 0xad || c == 0x34f || c == 0x61c || (c >= 0x115f && c <= 0x1160) || (c >= 0x17b4 && c <= 0x17b5) ||
           (c >= 0x180b && c <= 0x180f) || (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2060 && c <= 0x206f) || c == 0x3164 || (c >= 0xfe00 && c <= 0xfe0f) || c == 0xfeff ||
           c == 0xffa0 || (c >= 0xfff0 && c <= 0xfff8) || (c >= 0x1bca0 && c <= 0x1bca3) ||
           (c >= 0x1d173 && c <= 0x1d17a) || (c >= 0xe0000 && c <= 0xe0fff);
}

// 26.6 fixed point to whole pixels.
int floor_px(FT_Pos v) { return static_cast<int>((v & -64) / 64); }
int ceil_px(FT_Pos v) { return floor_px(v + 63); }

// A Unicode character map, the full one first.
void select_unicode_map(FT_Face face) {
    FT_CharMap found = nullptr;
    for (int i = 0; i < face->num_charmaps && !found; ++i)
        if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 10) found = face->charmaps[i];
    for (int i = 0; i < face->num_charmaps && !found; ++i) {
        const FT_CharMap m = face->charmaps[i];
        if ((m->platform_id == 3 && (m->encoding_id == 1 || m->encoding_id == 0)) ||
            (m->platform_id == 2 && m->encoding_id == 1) || m->platform_id == 0)
            found = m;
    }
    if (found) FT_Set_Charmap(face, found);  // else FreeType's own choice stays
}

// The glyph's coverage, cropped to its ink. A synthetic bold smears each row
// `overhang` pixels to the right, adding and clamping.
void take_coverage(const FT_Bitmap& bitmap, int overhang, Glyph& g, int left, int top) {
    const int width = static_cast<int>(bitmap.width) + (bitmap.width ? overhang : 0);
    const int rows = bitmap.width ? static_cast<int>(bitmap.rows) : 0;
    std::vector<std::uint8_t> cover(std::size_t(width) * rows);
    for (int y = 0; y < rows; ++y) {
        const unsigned char* line = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        std::uint8_t* out = &cover[std::size_t(y) * width];
        for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
            switch (bitmap.pixel_mode) {
                case FT_PIXEL_MODE_MONO: out[x] = (line[x / 8] & (0x80 >> (x % 8))) ? 255 : 0; break;
                case FT_PIXEL_MODE_GRAY2: {
                    const int v = (line[x / 4] >> (6 - 2 * (x % 4))) & 3;
                    out[x] = static_cast<std::uint8_t>(v ? 256 * v / 3 - 1 : 0);
                    break;
                }
                case FT_PIXEL_MODE_GRAY4: {
                    const int v = (line[x / 2] >> (4 - 4 * (x % 2))) & 15;
                    out[x] = static_cast<std::uint8_t>(v ? 256 * v / 15 - 1 : 0);
                    break;
                }
                default: out[x] = line[x]; break;
            }
        }
        for (int pass = 0; pass < overhang; ++pass)
            for (int x = width - 1; x > 0; --x) out[x] = static_cast<std::uint8_t>(std::min(255, out[x] + out[x - 1]));
    }
    int x0 = width, x1 = -1, y0 = rows, y1 = -1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            if (cover[std::size_t(y) * width + x]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return;
    g.left = left + x0, g.top = top + y0, g.width = x1 - x0 + 1, g.height = y1 - y0 + 1;
    g.coverage.resize(std::size_t(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[std::size_t(y) * g.width + x] = cover[std::size_t(y0 + y) * width + x0 + x];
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

struct LibraryCloser {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};

// A font file read piece by piece as FreeType asks for it. FreeType's own
// opening maps the whole file, and every table it looks at then stays in the
// program's memory, in 64 KB steps where the kernel maps ahead: a few hundred
// KB per face for the few dozen glyphs a window shows. Read through here, it
// keeps only the tables it needs and the glyphs it has drawn.
struct FileStream {
    FT_StreamRec stream{};
    int fd = -1;

    static unsigned long read(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
        auto* self = static_cast<FileStream*>(stream->descriptor.pointer);
        // A read of nothing is a seek: 0 says it is within the file.
        if (count == 0) return offset <= stream->size ? 0 : 1;
        unsigned long done = 0;
        while (done < count) {
            const ssize_t n = ::pread(self->fd, buffer + done, count - done, off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<unsigned long>(n);
        }
        return done;
    }
    // FreeType closes the stream with its face, or when opening fails.
    static void close(FT_Stream stream) {
        auto* self = static_cast<FileStream*>(stream->descriptor.pointer);
        ::close(self->fd);
        delete self;
    }
};

// Opens face `index` of a font file: a carried font by its bare name, a
// system font by its full path. Returns a FreeType error code.
FT_Error open_face(FT_Library library, const std::string& file, int index, FT_Face* face) {
    if (file.find('/') == std::string::npos) {
        const std::string_view carried = carried_font(file);
        if (carried.empty()) return FT_Err_Cannot_Open_Resource;
        return FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(carried.data()),
                                  static_cast<FT_Long>(carried.size()), index, face);
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FT_Err_Cannot_Open_Resource;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<std::uint64_t>(st.st_size) > std::numeric_limits<unsigned long>::max()) {
        ::close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    auto* file_stream = new FileStream;
    file_stream->fd = fd;
    FT_Stream stream = &file_stream->stream;
    stream->size = static_cast<unsigned long>(st.st_size);
    stream->descriptor.pointer = file_stream;
    stream->read = FileStream::read;
    stream->close = FileStream::close;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    return FT_Open_Face(library, &args, index, face);
}

// Glyphs are placed one after another by their advances, without kerning or
// ligatures, as the old system's text output did: a line is as wide as the
// sum of its advances, and text_width and draw_text always agree.
class FreeTypeTextRenderer final : public TextRenderer {
public:
    FreeTypeTextRenderer() {
        FT_Library library = nullptr;
        if (const FT_Error error = FT_Init_FreeType(&library))
            throw ToolkitError("Cannot start the font engine (FreeType error " + std::to_string(error) + ")");
        library_.reset(library);
    }

    // Fontconfig's configuration and its caches of every font on the
    // system: about half a megabyte, if a face or a character had to be
    // looked up there. The next look-up reads them again. Nothing of
    // fontconfig's is held here: the choices are copies.
    void release_font_list() override { system_fonts::release(); }

    FontMetrics metrics(const FontSpec& settings) override {
        const OpenFont& f = font(settings);
        // The descent is what the cell leaves below the ascent: Windows rounds
        // both up, so that ascent and descent fill the cell exactly.
        return {f.ascent, f.cell - f.ascent, f.cell};
    }

    int text_width(const FontSpec& settings, std::string_view utf8) override {
        const std::u32string text = code_points(utf8);
        if (text.empty()) return 0;
        OpenFont& f = font(settings);
        int width = 0;
        for (char32_t c : text) width += glyph(f, c).advance;
        return width;
    }

    std::u32string missing_characters(const FontSpec& settings, std::string_view utf8) override {
        std::u32string missing;
        OpenFont& f = font(settings);
        for (const char32_t c : code_points(utf8)) {
            if (c < 0x20 || (c >= 0x7f && c < 0xa0) || invisible(c) || c == 0xFFFD) continue;
            if (FT_Get_Char_Index(f.face.get(), c) == 0 && missing.find(c) == std::u32string::npos) missing += c;
        }
        return missing;
    }

    void draw_text(const Canvas& target, const Rect& clip, int x, int y, const FontSpec& settings,
                   std::string_view utf8) override {
        const Rect area = clip.intersect(target.bounds());
        if (area.empty() || x >= area.right() || y >= area.bottom()) return;
        const std::u32string text = code_points(utf8);
        if (text.empty()) return;
        OpenFont& f = font(settings);
        const std::uint32_t r = settings.color.r(), g = settings.color.g(), b = settings.color.b();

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
            if (pen >= area.right() && !settings.underline) break;
        }
        if (settings.underline) {
            const Rect line = Rect{x, y + f.underline_top, pen - x, f.underline_height}.intersect(area);
            for (int py = line.y; py < line.bottom(); ++py)
                for (int px = line.x; px < line.right(); ++px) target.at(px, py) = blend(target.at(px, py), r, g, b, 255);
        }
    }

private:
    // Loaded hinted for the usual grey rendering, as SDL_ttf did. A glyph
    // that cannot be loaded or drawn takes no room.
    const Glyph& glyph(OpenFont& f, char32_t c) {
        auto it = f.glyphs.find(c);
        if (it != f.glyphs.end()) return it->second;
        Glyph g;
        FT_Face face = f.face.get();
        FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0 && !f.lender.empty() && c >= 0x20 && !(c >= 0x7f && c < 0xa0) && !invisible(c)) {
            // Placed on the carried face's baseline, at its size.
            if (OpenFont* other = lender(f, c)) {
                face = other->face.get();
                index = FT_Get_Char_Index(face, c);
            }
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0) {
            g.advance = ceil_px(face->glyph->metrics.horiAdvance) + f.bold_overhang;
            if (!invisible(c) && (face->glyph->format == FT_GLYPH_FORMAT_BITMAP ||
                                  FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0))
                take_coverage(face->glyph->bitmap, f.bold_overhang, g, face->glyph->bitmap_left,
                              f.ascent - face->glyph->bitmap_top);
        }
        return f.glyphs.emplace(c, std::move(g)).first->second;
    }

    // The system face that has `c`, for a carried face that lacks it; nullptr
    // when the system has none (the carried face's empty box is drawn).
    OpenFont* lender(const OpenFont& f, char32_t c) {
        const auto key = std::make_tuple(f.lender, f.bold, c);
        auto it = lenders_.find(key);
        if (it == lenders_.end())
            it = lenders_.emplace(key, system_fonts::with_character(f.lender, f.bold, c)).first;
        if (!it->second) return nullptr;
        try {
            return &open({it->second->file, it->second->index, f.em, it->second->synthetic_bold});
        } catch (const ToolkitError&) {
            it->second.reset();
            return nullptr;
        }
    }

    // The em height in pixels.
    int em_height(const FaceChoice& face, int height) {
        if (height < 0) return std::clamp(-height, 1, 2000);
        if (height == 0) return 13;  // the default the window definitions assume
        // Measure the cell at an em of `height` and scale: cell and em are proportional.
        const int cell = std::max(1, open({face.file, face.index, height, false}).cell);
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
        FT_Face face = nullptr;
        if (const FT_Error error = open_face(library_.get(), key.file, key.index, &face))
            throw ToolkitError("Cannot open the font " + key.file + " (FreeType error " + std::to_string(error) + ")");
        OpenFont opened;
        opened.face.reset(face);
        select_unicode_map(face);
        FT_Error error = 0;
        if (FT_IS_SCALABLE(face)) {
            error = FT_Set_Char_Size(face, 0, FT_F26Dot6(key.em) * 64, 0, 0);  // 72 dpi: points are pixels
        } else if (face->num_fixed_sizes > 0) {
            // A bitmap font has the sizes it has: the em picks one by its place.
            error = FT_Select_Size(face, std::clamp(key.em, 0, face->num_fixed_sizes - 1));
        } else {
            error = FT_Err_Invalid_Pixel_Size;
        }
        if (error)
            throw ToolkitError("Cannot open the font " + key.file + " (FreeType error " + std::to_string(error) + ")");
        set_metrics(opened, key.synthetic_bold);
        opened.em = key.em;
        if (key.file.find('/') == std::string::npos) {
            opened.lender = key.file.rfind("SkarvelMono", 0) == 0 ? "monospace" : "sans-serif";
            opened.bold = key.file.find("-Bold") != std::string::npos;
        }
        return fonts_.emplace(key, std::move(opened)).first->second;
    }

    // Rounded as SDL_ttf rounded them, so that text stands where it did.
    static void set_metrics(OpenFont& f, bool synthetic_bold) {
        const FT_Face face = f.face.get();
        int underline_offset = 0;
        if (FT_IS_SCALABLE(face)) {
            const FT_Fixed scale = face->size->metrics.y_scale;
            f.ascent = ceil_px(FT_MulFix(face->ascender, scale));
            f.cell = ceil_px(FT_MulFix(face->ascender - face->descender, scale));
            underline_offset = floor_px(FT_MulFix(face->underline_position, scale));
            f.underline_height = floor_px(FT_MulFix(face->underline_thickness, scale));
        } else {
            f.ascent = ceil_px(face->size->metrics.ascender);
            f.cell = ceil_px(face->size->metrics.height);
            underline_offset = ceil_px(face->size->metrics.descender) / 2;
            f.underline_height = 1;
        }
        f.underline_height = std::max(1, f.underline_height);
        f.underline_top = std::max(0, f.ascent - underline_offset - 1);
        f.bold_overhang = synthetic_bold ? face->size->metrics.y_ppem / 10 : 0;
    }

    OpenFont& font(const FontSpec& settings) {
        const FaceKey face_key{settings.family, settings.bold, settings.fixed_pitch};
        auto face = faces_.find(face_key);
        if (face == faces_.end())
            face = faces_.emplace(face_key, choose_face(settings.family, settings.bold, settings.fixed_pitch)).first;
        const FaceChoice& choice = face->second;
        return open({choice.file, choice.index, em_height(choice, settings.height), choice.synthetic_bold});
    }

    std::unique_ptr<FT_LibraryRec_, LibraryCloser> library_;  // outlives the faces below
    std::map<FaceKey, FaceChoice> faces_;
    std::map<FontKey, OpenFont> fonts_;
    std::map<std::tuple<std::string, bool, char32_t>, std::optional<FaceChoice>> lenders_;
};

}  // namespace

std::unique_ptr<TextRenderer> make_text_renderer() { return std::make_unique<FreeTypeTextRenderer>(); }

}  // namespace skarvel::media_detail
