// The parts behind make_media(): the text renderer and the decoders. Only the
// media files (toolkit/media/ and each platform's) and the media tests
// include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/media.h"
#include "toolkit/pixmap.h"

namespace skarvel::media_detail {

// Throws ToolkitError when FreeType cannot be started.
std::unique_ptr<TextRenderer> make_text_renderer();

// The font file that a family, weight and pitch request is drawn with.
struct FaceChoice {
    std::string file;             // a carried font's name, or a system font's path
    int index = 0;                // face within a collection file
    bool synthetic_bold = false;  // bold asked for, but the family has no bold face
};
FaceChoice choose_face(const std::string& family, bool bold, bool fixed_pitch);

// The decoders' messages (toolkit/media/picture.cpp), each naming the file as passed.
[[noreturn]] void damaged(const std::string& name, const std::string& why);
[[noreturn]] void too_large(const std::string& name, std::int64_t w, std::int64_t h);
// Refuses a size over the limits of media.h, or none at all.
void check_size(const std::string& name, std::int64_t w, std::int64_t h);
// The file must start with `magic` to be a picture of `format` at all.
void check_magic(std::string_view bytes, std::string_view magic, const char* format, const std::string& name);

// Each throws PictureError naming `name` when the bytes are not a picture of
// that format, are damaged, claim a size over the limits of media.h, or are
// too complex to draw within their work budget (budget.h). Each decodes and
// keeps no more than `shown` asks for.
Pixmap decode_jpeg(std::string_view bytes, const std::string& name, const PictureShown& shown = {});
// The top-left part of a JPEG read from its file no further than decoding
// it needs; anything else read whole.
Pixmap decode_jpeg(PictureStream& file, const std::string& name, const PictureShown& shown);
Pixmap decode_png(std::string_view bytes, const std::string& name, const PictureShown& shown = {});
// A PNG read from its file no further than its last row shown needs (all of
// it when interlaced).
Pixmap decode_png(PictureStream& file, const std::string& name, const PictureShown& shown);
Pixmap decode_gif(std::string_view bytes, const std::string& name, const PictureShown& shown = {});
Pixmap decode_bmp(std::string_view bytes, const std::string& name, const PictureShown& shown = {});
Pixmap decode_ico(std::string_view bytes, const std::string& name, const PictureShown& shown = {});

class ShownRows;
// Bytes held in memory, read as a file is.
class MemoryStream final : public PictureStream {
public:
    explicit MemoryStream(std::string_view bytes) : bytes_(bytes) {}
    std::size_t read(char* into, std::size_t size) override;
    std::string read_rest() override;
    bool empty() const { return bytes_.empty(); }

private:
    std::string_view bytes_;
};

// What each platform decodes itself, once the header has passed here: the
// rows of a PNG whose header decode_png has checked, into `rows`, `file`
// read from the PNG's first byte and no further than those rows need.
void read_png(PictureStream& file, const std::string& name, ShownRows& rows);
// Bitmaps, ours on every platform (toolkit/media/bmp.cpp): the rows into
// `rows`; a whole bitmap file (a bitmap file, or an icon's bitmap given a
// file header), size checked.
void read_bmp(std::string_view bytes, const std::string& name, ShownRows& rows);
Size bmp_size(std::string_view bytes, const std::string& name);
std::uint32_t bmp_fill(std::string_view bytes, const std::string& name);
Pixmap decode_bmp_file(std::string_view bytes, const std::string& name);

// `picture` resampled to `size` by area averaging (no larger than it is),
// see-through pixels weighed by their alpha (toolkit/media/resize.cpp).
Pixmap shrink_to(const Pixmap& picture, Size size);

// Metafiles (each platform's metafile*.cpp): an enhanced or a placeable
// Windows metafile, whichever the bytes are, drawn as `shown` asks, its text
// through `text`.
Pixmap decode_metafile(std::string_view bytes, const std::string& name, const PictureShown& shown,
                       TextRenderer& text);

// Caps on what a metafile may ask of the decoder.
inline constexpr std::size_t max_metafile_bytes = 64u << 20;
inline constexpr std::uint32_t max_metafile_records = 100'000;
// A WMF rewritten as an EMF may grow to this size.
inline constexpr std::size_t max_converted_emf_bytes = 128u << 20;

// A step of decode_metafile, open to the tests: a Windows metafile rewritten
// as an enhanced one that draws in the picture's pixels.
struct EmfPicture {
    std::string emf;
    int width = 0;
    int height = 0;
};
EmfPicture wmf_to_emf(std::string_view bytes, const std::string& name);

// Messages shared by the metafile files.
[[noreturn]] void metafile_damaged(const std::string& name, const std::string& why);
[[noreturn]] void metafile_too_complex(const std::string& name);
void check_metafile_size(const std::string& name, std::int64_t w, std::int64_t h);

// Enhanced metafiles: the record types and header every decoder reads.
inline constexpr std::uint32_t emr_header = 1;
inline constexpr std::uint32_t emr_eof = 14;
inline constexpr std::uint32_t emf_signature = 0x464D4520;  // " EMF"
inline constexpr std::size_t emf_header_size = 88;          // up to szlMillimeters
// Walks the records of an enhanced metafile up to its end-of-file record,
// checking each one's size and place (damaged or too complex: PictureError),
// and hands each to `check` with its type and its number, from 1.
void walk_emf_records(std::string_view emf, const std::string& name,
                      const std::function<void(std::uint32_t type, const char* record, std::uint32_t number)>& check);

}  // namespace skarvel::media_detail
