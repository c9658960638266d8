// Picture decoders. Every format's header is read here first and its size
// checked against the limits, because the libraries allocate whatever a header
// claims: a 2 KB file can otherwise ask for gigabytes.
//
// The pixels themselves come from the platform's decoders once a header has
// passed (on Linux: TurboJPEG and libjpeg, libpng, giflib, and SDL for
// bitmaps, in toolkit/linux/), each declared in internal.h; GIF pixels only
// after our own walk over its blocks (gif_walk.h).
//
// Pixels come out as 0xAARRGGBB. Transparency in the file (PNG and 32-bit icon
// alpha, the GIF transparent colour, an icon's mask) is kept as alpha, and the
// painter blends it over what lies below; every other pixel is opaque.
//
// In this file: header reading, the messages and size check (shared with
// the JPEG decoders), the icon bitmap (mask) reader, then decode_png,
// decode_gif, decode_bmp and decode_ico with their header checks.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/error.h"
#include "toolkit/media.h"
#include "toolkit/media/gif_walk.h"
#include "toolkit/media/budget.h"
#include "toolkit/media/internal.h"
#include "toolkit/media/shown_rows.h"

namespace skarvel::media_detail {
namespace {

// --- Reading little- and big-endian numbers out of a header. ---

std::uint32_t byte_at(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
std::uint32_t le16(std::string_view b, std::size_t at) { return byte_at(b, at) | byte_at(b, at + 1) << 8; }
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
std::uint32_t be32(std::string_view b, std::size_t at) {
    return byte_at(b, at) << 24 | byte_at(b, at + 1) << 16 | byte_at(b, at + 2) << 8 | byte_at(b, at + 3);
}
void put_le32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
std::string le32_bytes(std::uint32_t v) {
    std::string s(4, '\0');
    put_le32(s, 0, v);
    return s;
}

}  // namespace

// --- Messages: short, and each names the file as it was passed. ---

[[noreturn]] void damaged(const std::string& name, const std::string& why) {
    throw PictureError("Damaged picture in file " + name + " (" + why + ")");
}

[[noreturn]] void too_large(const std::string& name, std::int64_t w, std::int64_t h) {
    throw PictureError("Picture in file " + name + " is too large (" + std::to_string(w) + " x " +
                       std::to_string(h) + " pixels)");
}

void check_size(const std::string& name, std::int64_t w, std::int64_t h) {
    if (w <= 0 || h <= 0) damaged(name, "its header is incomplete or gives no size");
    if (w > max_picture_side || h > max_picture_side || w * h > max_picture_pixels) too_large(name, w, h);
}

// The metafile decoders of every platform say the same.
[[noreturn]] void metafile_damaged(const std::string& name, const std::string& why) { damaged(name, why); }

[[noreturn]] void metafile_too_complex(const std::string& name) {
    throw PictureError("Picture in file " + name + " is too complex to draw: it has more than " +
                       std::to_string(max_metafile_records) + " records, or makes too large a drawing");
}

void check_metafile_size(const std::string& name, std::int64_t w, std::int64_t h) {
    if (w <= 0 || h <= 0) metafile_damaged(name, "its header gives no size");
    if (w > max_picture_side || h > max_picture_side || w * h > max_picture_pixels) too_large(name, w, h);
}

void walk_emf_records(std::string_view emf, const std::string& name,
                      const std::function<void(std::uint32_t type, const char* record, std::uint32_t number)>& check) {
    if (emf.size() < emf_header_size) metafile_damaged(name, "its header ends early");
    const std::uint32_t header_size = le32(emf, 4);
    if (header_size < emf_header_size || header_size % 4 != 0) metafile_damaged(name, "its header is not valid");
    std::size_t at = 0;
    std::uint32_t count = 0;
    for (;;) {
        if (at + 8 > emf.size()) metafile_damaged(name, "the file ends early");
        const std::uint32_t type = le32(emf, at), size = le32(emf, at + 4);
        if (size < 8 || size % 4 != 0) metafile_damaged(name, "record " + std::to_string(count + 1) + " has a wrong size");
        if (size > emf.size() - at) metafile_damaged(name, "the file ends early");
        if ((type == emr_header) != (at == 0)) metafile_damaged(name, "its header is misplaced");
        if (++count > max_metafile_records) metafile_too_complex(name);
        check(type, emf.data() + at, count);
        if (type == emr_eof) break;
        at += size;
    }
}

// The file must start with `magic` to be a picture of `format` at all.
void check_magic(std::string_view bytes, std::string_view magic, const char* format, const std::string& name) {
    if (bytes.empty()) throw PictureError("File " + name + " is empty");
    if (bytes.substr(0, magic.size()) != magic)
        throw PictureError("File " + name + " is not a " + format + " picture");
}

namespace {

constexpr std::string_view png_magic{"\x89PNG\r\n\x1a\n", 8};

// Icon directory entries: 16 bytes each after the 6-byte header.
struct IconEntry {
    int area = 0;
    int bits = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

// An icon's picture is a bitmap without its file header, twice as high as the
// picture because the transparency mask follows the colours. The bitmap
// decoder handles every bit depth and palette once we put a file header in
// front and halve the height; the mask is applied afterwards.
Pixmap decode_icon_bitmap(std::string_view dib, const std::string& name) {
    if (dib.size() < 40) damaged(name, "icon data ends early");
    const std::uint32_t header_size = le32(dib, 0);
    if (header_size < 40 || header_size > dib.size()) damaged(name, "unknown icon bitmap header");
    const auto width = static_cast<std::int32_t>(le32(dib, 4));
    const auto double_height = static_cast<std::int32_t>(le32(dib, 8));
    const std::uint32_t bits = le16(dib, 14);
    const std::uint32_t compression = le32(dib, 16);
    const std::uint32_t colors_used = le32(dib, 32);
    if (double_height < 0) damaged(name, "icon bitmap upside down");
    const std::int32_t height = double_height / 2;
    check_size(name, width, height);

    std::uint64_t palette = bits <= 8 ? (colors_used ? colors_used : 1u << bits) : colors_used;
    if (bits <= 8 && palette > 256) damaged(name, "icon palette too large");
    const std::uint64_t masks = (compression == 3 /* bit fields */ && header_size == 40) ? 12 : 0;
    const std::uint64_t pixels_at = header_size + masks + palette * 4;
    if (pixels_at > dib.size()) damaged(name, "icon data ends early");

    std::string file = "BM" + le32_bytes(std::uint32_t(14 + dib.size())) + le32_bytes(0) +
                       le32_bytes(std::uint32_t(14 + pixels_at));
    file.append(dib);
    put_le32(file, 14 + 8, std::uint32_t(height));
    Pixmap out = decode_bmp_file(file, name);

    // With 32 bits the alpha byte says it all, unless an old-style icon left
    // it zero everywhere (the bitmap decoder then made every pixel opaque).
    bool has_alpha = false;
    if (bits == 32)
        for (std::uint32_t p : out.pixels) has_alpha = has_alpha || (p >> 24) != 0xff;
    const std::uint64_t color_row = (std::uint64_t(width) * bits + 31) / 32 * 4;
    const std::uint64_t mask_row = (std::uint64_t(width) + 31) / 32 * 4;
    const std::uint64_t mask_at = pixels_at + color_row * height;
    // An icon without its mask (a few writers leave it out) stays opaque.
    if (has_alpha || mask_at + mask_row * height > dib.size()) return out;
    for (int row = 0; row < height; ++row) {
        const std::size_t line = mask_at + row * mask_row;
        const int y = height - 1 - row;  // rows are stored bottom-up
        for (int x = 0; x < width; ++x)
            if (byte_at(dib, line + x / 8) & (0x80u >> (x % 8))) out.at(x, y) &= 0x00ffffffu;
    }
    return out;
}

}  // namespace

std::size_t MemoryStream::read(char* into, std::size_t size) {
    size = std::min(size, bytes_.size());
    std::memcpy(into, bytes_.data(), size);
    bytes_.remove_prefix(size);
    return size;
}

std::string MemoryStream::read_rest() {
    std::string rest(bytes_);
    bytes_ = {};
    return rest;
}

namespace {

// The bytes of a file's start, already read, then the rest of the file.
class ReadAgain final : public PictureStream {
public:
    ReadAgain(std::string_view start, PictureStream& rest) : start_(start), rest_(rest) {}
    std::size_t read(char* into, std::size_t size) override {
        if (!start_.empty()) return start_.read(into, size);
        return rest_.read(into, size);
    }
    std::string read_rest() override { return start_.read_rest() + rest_.read_rest(); }

private:
    MemoryStream start_;
    PictureStream& rest_;
};

// The signature and the header chunk's length, type and size.
constexpr std::size_t png_header_bytes = 24;

}  // namespace

Pixmap decode_png(std::string_view bytes, const std::string& name, const PictureShown& shown) {
    MemoryStream file(bytes);
    return decode_png(file, name, shown);
}

Pixmap decode_png(PictureStream& file, const std::string& name, const PictureShown& shown) {
    std::string start(png_header_bytes, '\0');
    start.resize(file.read(start.data(), start.size()));
    check_magic(start, png_magic, "PNG", name);
    if (start.size() < png_header_bytes || start.substr(12, 4) != "IHDR") damaged(name, "no PNG header");
    check_size(name, be32(start, 16), be32(start, 20));
    const Size whole{int(be32(start, 16)), int(be32(start, 20))};
    WorkBudget budget = WorkBudget::for_picture(name, whole, shown);
    ShownRows rows(whole, shown, budget);
    ReadAgain again(start, file);
    read_png(again, name, rows);
    return rows.finish(0);
}

Pixmap decode_gif(std::string_view bytes, const std::string& name, const PictureShown& shown) {
    check_magic(bytes, "GIF", "GIF", name);
    if (bytes.substr(3, 3) != "87a" && bytes.substr(3, 3) != "89a")
        throw PictureError("File " + name + " is not a GIF picture");
    if (bytes.size() < 13) damaged(name, "GIF header ends early");
    const std::int64_t screen_w = le16(bytes, 6), screen_h = le16(bytes, 8);
    if (screen_w > max_picture_side || screen_h > max_picture_side || screen_w * screen_h > max_picture_pixels)
        too_large(name, screen_w, screen_h);

    // The decoder allocates the size of the image it decodes, which may
    // differ from the screen's; and it must not be handed LZW data that
    // would run its stack over (toolkit/media/gif_walk.h).
    const std::optional<GifImage> image = gif_image_to_decode(bytes);
    if (!image) damaged(name, "no image in the file");
    check_size(name, image->width, image->height);
    if (!gif_decodes_within_bounds(bytes, *image)) damaged(name, "its picture data is corrupt");
    const Size whole{image->width, image->height};
    WorkBudget budget = WorkBudget::for_picture(name, whole, shown);
    ShownRows rows(whole, shown, budget);
    const std::uint32_t fill = decode_gif_image(bytes, *image, name, rows);
    return rows.finish(fill);
}

Pixmap decode_bmp(std::string_view bytes, const std::string& name, const PictureShown& shown) {
    check_magic(bytes, "BM", "BMP", name);
    if (bytes.size() < 26) damaged(name, "bitmap header ends early");
    const std::uint32_t header_size = le32(bytes, 14);
    std::int64_t width = 0, height = 0;
    if (header_size == 12) {  // the oldest (OS/2) header: 16-bit sizes
        width = le16(bytes, 18);
        height = le16(bytes, 20);
    } else if (header_size >= 16) {
        width = static_cast<std::int32_t>(le32(bytes, 18));
        height = static_cast<std::int32_t>(le32(bytes, 22));
        if (height < 0) height = -height;  // stored top-down
    } else {
        damaged(name, "unknown bitmap header");
    }
    check_size(name, width, height);
    const Size whole = bmp_size(bytes, name);
    WorkBudget budget = WorkBudget::for_picture(name, whole, shown);
    ShownRows rows(whole, shown, budget);
    read_bmp(bytes, name, rows);
    return rows.finish(bmp_fill(bytes, name));
}

static Pixmap decode_whole_icon(std::string_view bytes, const std::string& name);

// Icons are small (256 x 256 at most in the directory, and their bitmaps
// are checked as any): decoded whole, then cut or scaled.
Pixmap decode_ico(std::string_view bytes, const std::string& name, const PictureShown& shown) {
    Pixmap whole = decode_whole_icon(bytes, name);
    if (shown.top_left.width > 0 && shown.top_left.height > 0) return crop_top_left(std::move(whole), shown.top_left);
    if (shown.fit.width > 0 && shown.fit.height > 0) return shrink_to_fit(std::move(whole), shown.fit);
    return whole;
}

static Pixmap decode_whole_icon(std::string_view bytes, const std::string& name) {
    if (bytes.empty()) throw PictureError("File " + name + " is empty");
    const std::uint32_t kind = bytes.size() >= 6 ? le16(bytes, 2) : 0;
    if (bytes.size() < 6 || le16(bytes, 0) != 0 || (kind != 1 && kind != 2) || le16(bytes, 4) == 0)
        throw PictureError("File " + name + " is not an icon");
    const std::uint32_t count = le16(bytes, 4);
    if (bytes.size() < 6 + 16 * std::size_t(count)) damaged(name, "icon directory ends early");

    // An icon file holds the same picture at several sizes: show the largest,
    // and of equal sizes the one with the most colours.
    IconEntry best;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t e = 6 + 16 * std::size_t(i);
        const int w = byte_at(bytes, e) ? int(byte_at(bytes, e)) : 256;
        const int h = byte_at(bytes, e + 1) ? int(byte_at(bytes, e + 1)) : 256;
        IconEntry entry{w * h, int(le16(bytes, e + 6)), le32(bytes, e + 8), le32(bytes, e + 12)};
        if (i == 0 || entry.area > best.area || (entry.area == best.area && entry.bits > best.bits)) best = entry;
    }
    if (best.offset >= bytes.size()) damaged(name, "icon data ends early");
    std::string_view image = bytes.substr(best.offset, best.size);
    // Icons made for large screens store that picture as a PNG.
    if (image.substr(0, png_magic.size()) == png_magic) return decode_png(image, name);
    return decode_icon_bitmap(image, name);
}

}  // namespace skarvel::media_detail
