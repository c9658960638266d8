// Fonts and picture decoding: what both backends share. The header checks and
// resizers every platform shares live in toolkit/media/; the text and the
// pixels come from each platform's own room (toolkit/linux/: FreeType,
// fontconfig, TurboJPEG, libpng, giflib and the metafile libraries), so this
// header stays free of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/geometry.h"
#include "toolkit/pixmap.h"

namespace skarvel {

struct FontSpec {
    std::string family = "Arial";
    int height = -13;  // Windows convention: negative = character (em) height in pixels
    bool bold = false;
    bool underline = false;
    bool fixed_pitch = false;  // a fixed-pitch face wins over the family name
    Color color = colors::window_text;
    bool operator==(const FontSpec&) const = default;
};

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int line_height = 0;  // distance between baselines of two lines
};

class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    virtual FontMetrics metrics(const FontSpec& font) = 0;
    // Advance width in pixels of a UTF-8 text on one line.
    virtual int text_width(const FontSpec& font, std::string_view utf8) = 0;
    // Draws one line of UTF-8 text with its top-left at (x, y), blended in
    // font.color (and underlined when font.underline), nothing outside `clip`.
    virtual void draw_text(const Canvas& target, const Rect& clip, int x, int y, const FontSpec& font,
                           std::string_view utf8) = 0;
    // The characters of a UTF-8 text that the face `font` is drawn with lacks
    // itself, each once: where the system has no font with them either, they
    // show as empty boxes. Empty where the platform draws with its own fonts.
    virtual std::u32string missing_characters(const FontSpec& font, std::string_view utf8) {
        (void)font;
        (void)utf8;
        return {};
    }
    // Lets go of the system's list of fonts, which only finding a font not
    // yet open needs (it is read again then). Fonts already open stay.
    virtual void release_font_list() {}
};

enum class PictureFormat { jpeg, bmp, ico, png, gif, wmf, emf };

// Pictures larger than this on a side, or in all, are refused before decoding.
inline constexpr int max_picture_side = 16384;
inline constexpr std::int64_t max_picture_pixels = 100'000'000;

// How much of a picture is shown, so that no more of it is decoded and kept.
// Both empty: the whole picture at its own size.
struct PictureShown {
    // A control of a fixed size shows a picture from its top-left corner:
    // only this part of it is decoded (less where the picture is smaller).
    Size top_left;
    // A picture larger than this (a window that takes its picture's size
    // cannot be larger than the screen) is scaled down smoothly to fit, its
    // aspect kept.
    Size fit;
};

// A picture file, read from its start only as far as a decoder asks.
class PictureStream {
public:
    virtual ~PictureStream() = default;
    // Up to `size` more bytes into `into`; how many, 0 at the end of the
    // file. Throws PictureError when the file cannot be read.
    virtual std::size_t read(char* into, std::size_t size) = 0;
    // The whole rest of the file (its size as opened bounds it).
    virtual std::string read_rest() = 0;
};

class Media {
public:
    virtual ~Media() = default;
    virtual TextRenderer& text() = 0;
    // Decodes a whole picture. Throws PictureError naming `name` for damaged
    // data, a size over the limits, or a format that cannot be decoded.
    Pixmap decode_picture(PictureFormat format, std::string_view bytes, const std::string& name) {
        return decode_picture(format, bytes, name, PictureShown{});
    }
    // Decodes what `shown` asks for. The limits and the messages are those of
    // the whole picture, from its header; damaged data is found in the part
    // decoded (a picture cut short below the part shown shows as it is).
    virtual Pixmap decode_picture(PictureFormat format, std::string_view bytes, const std::string& name,
                                  const PictureShown& shown) = 0;
    // The same from a file read as it is decoded: no further than what is
    // shown needs, where the format allows (the top-left part of a baseline
    // JPEG); whole otherwise.
    virtual Pixmap decode_picture(PictureFormat format, PictureStream& file, const std::string& name,
                                  const PictureShown& shown) {
        return decode_picture(format, file.read_rest(), name, shown);
    }
};

// The pixels of `picture` that a control of `size` shows from its top-left
// corner, as their own picture.
Pixmap crop_top_left(Pixmap picture, Size size);
// `picture` scaled down by area averaging to fit in `size`, its aspect kept;
// as it is when it fits already.
Pixmap shrink_to_fit(Pixmap picture, Size size);
// The size a picture of `size` is shown at when it must fit in `limit`.
Size fitted_size(Size size, Size limit);

// The one implementation (toolkit/media/media.cpp).
std::unique_ptr<Media> make_media();

// Writes a picture as a PNG file; throws ToolkitError naming the file on failure.
void save_png(const Pixmap& picture, const std::string& path);
// Writes a picture as a JPEG file of the given quality (1 to 100); throws
// ToolkitError naming the file on failure. Linux only: the tools that fit an
// author's pictures to their controls (skarvel-tool add and fix) use it.
void save_jpeg(const Pixmap& picture, const std::string& path, int quality = 90);

}  // namespace skarvel
