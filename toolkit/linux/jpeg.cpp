// JPEG, decoded no further than it is shown. A whole picture goes through
// TurboJPEG. A picture seen through a fixed-size control from its top-left
// corner has only those rows and columns decoded, through the libjpeg API
// (TurboJPEG 2 cannot crop): a 4000 x 3000 photo as a 220 x 165 screenshot
// costs what the screenshot costs. A picture that must be scaled down to fit
// is decoded at the smallest of the library's DCT scales still at least the
// size shown (the DCT scaling averages what it drops), then area-averaged.
//
// Damaged data is refused the same way on every path: a warning (data ending
// early, a corrupt segment) means some pixels are made up, so the error is
// shown rather than a half-grey picture; and a progressive file of more than
// 500 scans (a few KB can hold millions, each a pass over the whole picture)
// is refused.
// jpeglib.h wants size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <turbojpeg.h>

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

namespace skarvel::media_detail {
namespace {

struct TjCloser {
    void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjCloser>;

// The alpha byte of the X/A formats comes out 0xff; which byte order
// matches our 0xAARRGGBB words depends on the machine.
constexpr bool little_endian = std::endian::native == std::endian::little;
constexpr int native_argb = little_endian ? TJPF_BGRA : TJPF_ARGB;
constexpr J_COLOR_SPACE native_argb_space = little_endian ? JCS_EXT_BGRA : JCS_EXT_ARGB;

#ifdef TJFLAG_LIMITSCANS
constexpr int tj_flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
#else
// TurboJPEG before 2.1 (Debian 11's, in the portable program) cannot limit
// the number of progressive scans.
constexpr int tj_flags = TJFLAG_STOPONWARNING;
#endif
constexpr int max_scans = 500;

// CMYK and YCCK files (from print workflows) decode to CMYK only. Nearly all
// of them come from Adobe software, which stores the inks inverted.
void cmyk_to_pixmap(const std::vector<unsigned char>& cmyk, Pixmap& out) {
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const unsigned c = cmyk[4 * i], m = cmyk[4 * i + 1], y = cmyk[4 * i + 2], k = cmyk[4 * i + 3];
        const std::uint32_t r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
        out.pixels[i] = 0xff000000u | r << 16 | g << 8 | b;
    }
}

struct JpegHeader {
    int width = 0;
    int height = 0;
    bool cmyk = false;
};

// Decodes into a picture of `width` x `height` (the whole one, or one of the
// library's scaled sizes).
Pixmap decompress_scaled(tjhandle tj, std::string_view bytes, const JpegHeader& header, int width, int height,
                         const std::string& name) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    Pixmap out(width, height);
    if (header.cmyk) {
        std::vector<unsigned char> cmyk(out.pixels.size() * 4);
        if (tjDecompress2(tj, data, size, cmyk.data(), width, width * 4, height, TJPF_CMYK, tj_flags) != 0)
            damaged(name, tjGetErrorStr2(tj));
        cmyk_to_pixmap(cmyk, out);
    } else if (tjDecompress2(tj, data, size, reinterpret_cast<unsigned char*>(out.pixels.data()), width,
                             width * 4, height, native_argb, tj_flags) != 0) {
        damaged(name, tjGetErrorStr2(tj));
    }
    return out;
}

// The smallest DCT scale whose picture still covers `target`.
Size scaled_size_covering(const JpegHeader& header, Size target) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    Size best{header.width, header.height};
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom) continue;
        const Size scaled{TJSCALED(header.width, f), TJSCALED(header.height, f)};
        if (scaled.width >= target.width && scaled.height >= target.height && scaled.width < best.width)
            best = scaled;
    }
    return best;
}

// --- The top-left part, through the libjpeg API. ---
//
// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to decode_top_left_rows, in whose frame nothing needs a
// destructor, and every buffer of the decoder comes from the library's own
// pools, which jpeg_destroy_decompress frees.

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char why[JMSG_LENGTH_MAX];
};

[[noreturn]] void fail_jpeg(j_common_ptr info) {
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    info->err->format_message(info, failure->why);
    std::longjmp(failure->jump, 1);
}

// Level -1 is a warning: treated as an error, as TurboJPEG does above.
void warn_jpeg(j_common_ptr info, int level) {
    if (level < 0) fail_jpeg(info);
}

void limit_scans(j_common_ptr info) {
    auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
    if (decoder->progressive_mode && decoder->input_scan_number > max_scans) {
        auto* failure = reinterpret_cast<JpegFailure*>(info->err);
        std::snprintf(failure->why, sizeof failure->why, "Progressive JPEG image has more than %d scans", max_scans);
        std::longjmp(failure->jump, 1);
    }
}

// Writes `rows` rows of `columns` pixels (4 bytes each: 0xAARRGGBB words, or
// CMYK) from the top-left corner into `out`, rows `columns` pixels apart.
// False with the library's reason in failure.why when the data is damaged.
bool decode_top_left_rows(const unsigned char* data, unsigned long size, bool cmyk, JDIMENSION columns,
                          JDIMENSION rows, unsigned char* out, JpegFailure& failure) {
    jpeg_decompress_struct decoder;
    jpeg_progress_mgr progress;
    decoder.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = fail_jpeg;
    failure.manager.emit_message = warn_jpeg;
    failure.why[0] = '\0';
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    jpeg_create_decompress(&decoder);
    progress.progress_monitor = limit_scans;
    decoder.progress = &progress;
    jpeg_mem_src(&decoder, data, size);
    jpeg_read_header(&decoder, TRUE);
    decoder.out_color_space = cmyk ? JCS_CMYK : native_argb_space;
    jpeg_start_decompress(&decoder);
    // The library widens the columns to whole blocks; a block more keeps the
    // smoothing of subsampled colour at the right edge of the part shown the
    // same as in the whole picture.
    JDIMENSION first = 0;
    JDIMENSION width = std::min<JDIMENSION>(decoder.output_width, columns + 16);
    jpeg_crop_scanline(&decoder, &first, &width);
    JSAMPARRAY row = (*decoder.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decoder), JPOOL_IMAGE,
                                                   decoder.output_width * 4, 1);
    while (decoder.output_scanline < rows) {
        const JDIMENSION y = decoder.output_scanline;
        if (jpeg_read_scanlines(&decoder, row, 1) != 1) break;
        std::memcpy(out + std::size_t(y) * columns * 4, row[0], std::size_t(columns) * 4);
    }
    // The rest of the picture is never read.
    jpeg_destroy_decompress(&decoder);
    return true;
}

Pixmap decode_top_left(std::string_view bytes, const JpegHeader& header, Size part, const std::string& name) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    Pixmap out(part.width, part.height);
    JpegFailure failure;
    if (header.cmyk) {
        std::vector<unsigned char> cmyk(out.pixels.size() * 4);
        if (!decode_top_left_rows(data, size, true, JDIMENSION(part.width), JDIMENSION(part.height), cmyk.data(),
                                  failure))
            damaged(name, failure.why);
        cmyk_to_pixmap(cmyk, out);
    } else if (!decode_top_left_rows(data, size, false, JDIMENSION(part.width), JDIMENSION(part.height),
                                     reinterpret_cast<unsigned char*>(out.pixels.data()), failure)) {
        damaged(name, failure.why);
    }
    return out;
}

}  // namespace

Pixmap decode_jpeg(std::string_view bytes, const std::string& name, const PictureShown& shown) {
    check_magic(bytes, "\xff\xd8\xff", "JPEG", name);
    TjHandle tj(tjInitDecompress());
    if (!tj) throw PictureError("Cannot decode the picture in file " + name + " (" + tjGetErrorStr2(nullptr) + ")");

    JpegHeader header;
    int subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<unsigned long>(bytes.size()), &header.width, &header.height, &subsampling,
                            &colorspace) != 0)
        damaged(name, tjGetErrorStr2(tj.get()));
    check_size(name, header.width, header.height);
    header.cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    const Size whole{header.width, header.height};

    if (shown.top_left.width > 0 && shown.top_left.height > 0) {
        const Size part{std::min(whole.width, shown.top_left.width), std::min(whole.height, shown.top_left.height)};
        if (part != whole) return decode_top_left(bytes, header, part, name);
    }
    if (shown.fit.width > 0 && shown.fit.height > 0) {
        const Size target = fitted_size(whole, shown.fit);
        if (target != whole) {
            const Size scaled = scaled_size_covering(header, target);
            Pixmap decoded = decompress_scaled(tj.get(), bytes, header, scaled.width, scaled.height, name);
            return scaled == target ? decoded : shrink_to(decoded, target);
        }
    }
    return decompress_scaled(tj.get(), bytes, header, header.width, header.height, name);
}

}  // namespace skarvel::media_detail

namespace skarvel {

// Baseline JPEG (JFIF), 4:2:0, which every JPEG loader reads; see-through
// pixels are laid on white first, as JPEG has no alpha.
void save_jpeg(const Pixmap& picture, const std::string& path, int quality) {
    if (picture.width <= 0 || picture.height <= 0) throw ToolkitError("Cannot write file " + path);
    std::vector<unsigned char> rgb(std::size_t(picture.width) * std::size_t(picture.height) * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t p = picture.pixels[i];
        const unsigned a = p >> 24;
        for (int c = 0; c < 3; ++c) {
            const unsigned v = (p >> (16 - 8 * c)) & 0xff;
            rgb[i * 3 + std::size_t(c)] = static_cast<unsigned char>((v * a + 255 * (255 - a) + 127) / 255);
        }
    }
    media_detail::TjHandle tj(tjInitCompress());
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool made = tj && tjCompress2(tj.get(), rgb.data(), picture.width, picture.width * 3, picture.height,
                                        TJPF_RGB, &out, &size, TJSAMP_420, quality, 0) == 0;
    bool written = false;
    if (made) {
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            written = std::fwrite(out, 1, size, f) == size;
            written = std::fclose(f) == 0 && written;
        }
    }
    if (out) tjFree(out);
    if (!written) throw ToolkitError("Cannot write file " + path);
}

}  // namespace skarvel
