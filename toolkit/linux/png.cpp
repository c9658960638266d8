// PNG through libpng, which the font engine loads anyway: reading the window
// icon and the pictures of a collection, and writing previews and
// screenshots of the headless window. Reading does what SDL_image did before
// (its PNG loader is libpng with these transformations): 16-bit channels cut
// to 8, small depths and palettes expanded, transparency kept as alpha, no
// gamma correction.
//
// libpng reports errors by longjmp. Only the two functions that call setjmp
// are jumped back to, and nothing in them has a destructor.
#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/error.h"
#include "toolkit/media.h"
#include "toolkit/media/internal.h"
#include "toolkit/media/shown_rows.h"

namespace skarvel {
namespace media_detail {
namespace {

constexpr bool little_endian = std::endian::native == std::endian::little;

class PngReader {
public:
    explicit PngReader(PictureStream& file) : file_(file) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, on_error, on_warning);
        if (png_) info_ = png_create_info_struct(png_);
    }
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    const char* why() const { return why_; }

    // The size, and the transformations that give 0xAARRGGBB words.
    bool read_header(std::uint32_t& width, std::uint32_t& height) {
        if (!png_ || !info_) return fail("out of memory");
        if (setjmp(png_jmpbuf(png_))) return false;
        png_set_read_fn(png_, this, on_read);
        png_read_info(png_, info_);
        width = png_get_image_width(png_, info_);
        height = png_get_image_height(png_, info_);
        const int color_type = png_get_color_type(png_, info_);
        png_set_strip_16(png_);
        png_set_packing(png_);
        png_set_expand(png_);  // palette to RGB, grey of 1 to 4 bits to 8, transparency to alpha
        if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png_);
        // The byte order of a 0xAARRGGBB word, opaque where the file has no alpha.
        if (little_endian) {
            png_set_bgr(png_);
            png_set_filler(png_, 0xff, PNG_FILLER_AFTER);
        } else {
            png_set_swap_alpha(png_);
            png_set_filler(png_, 0xff, PNG_FILLER_BEFORE);
        }
        png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        return true;
    }

    bool interlaced() const { return png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE; }

    // The next row of the picture (of the current pass, when interlaced,
    // combined with what `row` holds of the passes before).
    bool read_row(png_bytep row) {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_read_row(png_, row, nullptr);
        return true;
    }

private:
    bool fail(const char* why) {
        if (why != why_) std::strncpy(why_, why, sizeof why_ - 1);
        return false;
    }

    // libpng asks for a few bytes at a time: the file is read in larger
    // pieces, and no further than the piece that holds the last byte asked.
    // An error from the file becomes libpng's error here, so that nothing
    // is thrown through libpng's frames.
    static void on_read(png_structp png, png_bytep out, png_size_t length) {
        auto* self = static_cast<PngReader*>(png_get_io_ptr(png));
        while (length > 0) {
            if (self->at_ == self->buffer_.size() && !self->refill()) png_error(png, self->why_);
            const std::size_t n = std::min(length, self->buffer_.size() - self->at_);
            std::memcpy(out, self->buffer_.data() + self->at_, n);
            self->at_ += n;
            out += n;
            length -= n;
        }
    }
    bool refill() {
        buffer_.resize(piece);
        try {
            buffer_.resize(file_.read(buffer_.data(), buffer_.size()));
        } catch (const std::exception& e) {
            buffer_.clear();
            return fail(e.what());
        }
        at_ = 0;
        return !buffer_.empty() || fail("the file ends early");
    }
    static void on_error(png_structp png, png_const_charp message) {
        static_cast<PngReader*>(png_get_error_ptr(png))->fail(message);
        png_longjmp(png, 1);
    }
    static void on_warning(png_structp, png_const_charp) {}  // a damaged ancillary chunk is skipped

    static constexpr std::size_t piece = 32 * 1024;
    PictureStream& file_;
    std::string buffer_;
    std::size_t at_ = 0;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    char why_[200] = "cannot be decoded";
};

}  // namespace

// Rows are read one by one and handed on: a picture decoded for a part of
// it stops after that part's last row. An interlaced picture has every row
// in each of its seven passes, so it is held whole (its rows from the top as
// far as is needed), which only a picture of a bounded size may ask.
void read_png(PictureStream& file, const std::string& name, ShownRows& rows) {
    PngReader reader(file);
    std::uint32_t width = 0, height = 0;
    if (!reader.read_header(width, height)) damaged(name, reader.why());
    // decode_png has checked the size in the header that libpng has just read.
    if (Size{int(width), int(height)} != rows.whole()) damaged(name, "its header is not valid");
    const int needed = rows.rows_needed();
    if (!reader.interlaced()) {
        for (int y = 0; y < needed; ++y) {
            if (!reader.read_row(reinterpret_cast<png_bytep>(rows.row()))) damaged(name, reader.why());
            rows.put(y);
        }
        return;
    }
    const std::int64_t held = std::int64_t(needed) * width;
    if (held > max_held_interlaced_pixels)
        too_complex(name, "it is interlaced, and what is shown of it needs more than " +
                              std::to_string(max_held_interlaced_pixels / 1'000'000) + " million pixels held");
    rows.count_work(std::int64_t(height - std::uint32_t(needed)) * width);
    std::vector<std::uint32_t> kept(static_cast<std::size_t>(held)), scratch(width);
    for (int pass = 0; pass < 7; ++pass)
        for (std::uint32_t y = 0; y < height; ++y) {
            std::uint32_t* row = int(y) < needed ? &kept[std::size_t(y) * width] : scratch.data();
            if (!reader.read_row(reinterpret_cast<png_bytep>(row))) damaged(name, reader.why());
        }
    for (int y = 0; y < needed; ++y) {
        std::memcpy(rows.row(), &kept[std::size_t(y) * width], std::size_t(width) * 4);
        rows.put(y);
    }
}

}  // namespace media_detail

void save_png(const Pixmap& picture, const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = media_detail::little_endian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;  // a 0xAARRGGBB word's bytes
    if (picture.width <= 0 || picture.height <= 0 ||
        !png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), picture.width * 4, nullptr))
        throw ToolkitError("Cannot write file " + path);
}

}  // namespace skarvel
