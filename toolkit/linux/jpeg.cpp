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
#include <jerror.h>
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

// What the header of a part decoded says.
struct PartHeader {
    JDIMENSION width = 0, height = 0;
    bool cmyk = false;
};

// Reads the header, and when the picture's size is within the limits writes
// the top-left min(its size, `limit`) pixels (4 bytes each: 0xAARRGGBB
// words, or CMYK when the header says so) into `out`, rows as many pixels
// apart as the part is wide. `set_source` gives the decoder its bytes.
// False with the library's reason in failure.why when the data is damaged.
bool decode_top_left_rows(void (*set_source)(j_decompress_ptr, void*), void* source, Size limit,
                          unsigned char* out, JpegFailure& failure, PartHeader& header) {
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
    set_source(&decoder, source);
    jpeg_read_header(&decoder, TRUE);
    header.width = decoder.image_width;
    header.height = decoder.image_height;
    header.cmyk = decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK;
    if (header.width > JDIMENSION(max_picture_side) || header.height > JDIMENSION(max_picture_side) ||
        std::uint64_t(header.width) * header.height > std::uint64_t(max_picture_pixels)) {
        jpeg_destroy_decompress(&decoder);
        return true;
    }
    const JDIMENSION columns = std::min<JDIMENSION>(header.width, JDIMENSION(limit.width));
    const JDIMENSION rows = std::min<JDIMENSION>(header.height, JDIMENSION(limit.height));
    decoder.out_color_space = header.cmyk ? JCS_CMYK : native_argb_space;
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

struct MemoryBytes {
    const unsigned char* data;
    unsigned long size;
};

void use_memory(j_decompress_ptr decoder, void* source) {
    const auto* bytes = static_cast<const MemoryBytes*>(source);
    jpeg_mem_src(decoder, bytes->data, bytes->size);
}

// A part of `limit` size at most, decoded by `set_source`'s bytes; CMYK
// turned to colours. Refuses a size over the limits.
Pixmap decode_part(void (*set_source)(j_decompress_ptr, void*), void* source, Size limit, const std::string& name,
                   Size* whole = nullptr) {
    std::vector<unsigned char> pixels(std::size_t(limit.width) * std::size_t(limit.height) * 4);
    JpegFailure failure;
    PartHeader header;
    if (!decode_top_left_rows(set_source, source, limit, pixels.data(), failure, header)) damaged(name, failure.why);
    check_size(name, header.width, header.height);
    if (whole) *whole = {int(header.width), int(header.height)};
    Pixmap out(std::min(int(header.width), limit.width), std::min(int(header.height), limit.height));
    pixels.resize(out.pixels.size() * 4);
    if (header.cmyk) cmyk_to_pixmap(pixels, out);
    else std::memcpy(out.pixels.data(), pixels.data(), pixels.size());
    return out;
}

Pixmap decode_top_left(std::string_view bytes, Size part, const std::string& name) {
    MemoryBytes memory{reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size())};
    return decode_part(use_memory, &memory, part, name);
}

// --- The top-left part read from the file only as far as it needs ---
//
// The source manager asks the file for 16 KB at a time and keeps what was
// read, so that a picture that turns out to fit in its control whole can go
// on through the whole decoder with those bytes and the rest. A file that
// cannot be read is reported as damage is, by a jump back.

constexpr std::size_t stream_chunk = 16 * 1024;

struct FileSource {
    jpeg_source_mgr manager;  // first: the decoder's pointer to it is one to this
    PictureStream* file;
    std::string kept;   // every byte read so far
    std::size_t given = 0;  // of kept, how many the decoder has had
    char error[JMSG_LENGTH_MAX] = "";
};

void no_op(j_decompress_ptr) {}

boolean fill_from_file(j_decompress_ptr decoder) {
    auto* source = reinterpret_cast<FileSource*>(decoder->src);
    static const JOCTET end_of_image[2] = {0xFF, JPEG_EOI};
    if (source->given == source->kept.size()) {
        bool failed = false;
        try {
            const std::size_t before = source->kept.size();
            source->kept.resize(before + stream_chunk);
            source->kept.resize(before + source->file->read(source->kept.data() + before, stream_chunk));
        } catch (const std::exception& e) {
            std::snprintf(source->error, sizeof source->error, "%s", e.what());
            failed = true;
        }
        if (failed) {
            auto* failure = reinterpret_cast<JpegFailure*>(decoder->err);
            std::snprintf(failure->why, sizeof failure->why, "%s", source->error);
            std::longjmp(failure->jump, 1);
        }
    }
    if (source->given == source->kept.size()) {
        // The file ends: a warning (an error here), then an end marker, as
        // the library's memory source does.
        WARNMS(decoder, JWRN_JPEG_EOF);
        source->manager.next_input_byte = end_of_image;
        source->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    source->manager.next_input_byte = reinterpret_cast<const JOCTET*>(source->kept.data() + source->given);
    source->manager.bytes_in_buffer = source->kept.size() - source->given;
    source->given = source->kept.size();
    return TRUE;
}

void skip_in_file(j_decompress_ptr decoder, long count) {
    jpeg_source_mgr* manager = decoder->src;
    while (count > long(manager->bytes_in_buffer)) {
        count -= long(manager->bytes_in_buffer);
        manager->bytes_in_buffer = 0;
        fill_from_file(decoder);
    }
    if (count > 0) {
        manager->next_input_byte += count;
        manager->bytes_in_buffer -= std::size_t(count);
    }
}

void use_file(j_decompress_ptr decoder, void* source) {
    auto* file = static_cast<FileSource*>(source);
    file->manager.init_source = no_op;
    file->manager.fill_input_buffer = fill_from_file;
    file->manager.skip_input_data = skip_in_file;
    file->manager.resync_to_restart = jpeg_resync_to_restart;
    file->manager.term_source = no_op;
    file->manager.next_input_byte = nullptr;
    file->manager.bytes_in_buffer = 0;
    file->given = 0;
    decoder->src = &file->manager;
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
        if (part != whole) return decode_top_left(bytes, part, name);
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

Pixmap decode_jpeg(PictureStream& file, const std::string& name, const PictureShown& shown) {
    FileSource source;
    source.file = &file;
    source.kept.resize(stream_chunk);
    source.kept.resize(file.read(source.kept.data(), stream_chunk));
    check_magic(source.kept, "\xff\xd8\xff", "JPEG", name);
    if (shown.top_left.width > 0 && shown.top_left.height > 0) {
        Size whole;
        Pixmap part = decode_part(use_file, &source, shown.top_left, name, &whole);
        // A picture that fits in its control whole is decoded whole, as
        // from memory, so that its pixels are the same however it was read.
        if (whole == Size{part.width, part.height}) {
            source.kept += file.read_rest();
            return decode_jpeg(source.kept, name, shown);
        }
        return part;
    }
    source.kept += file.read_rest();
    return decode_jpeg(source.kept, name, shown);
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
