// Bitmaps, read by our own decoder on every platform: every bit depth, the
// palettes, bit fields and the two run-length compressions a BMP file may
// hold, row by row into what is shown (shown_rows.h). Rows of an
// uncompressed file are found by their place, so a part of the picture reads
// only its rows; compressed rows are walked from the bottom, as stored, but
// only the pixels kept are written.
//
// What the loader before it did stays: pixels a compressed file skips show
// palette colour 0, and 32-bit pixels without bit fields whose alpha byte is
// zero everywhere (most writers leave it so) are opaque.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/media/budget.h"
#include "toolkit/media/internal.h"
#include "toolkit/media/shown_rows.h"

namespace skarvel::media_detail {
namespace {

std::uint32_t byte_at(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
std::uint32_t le16(std::string_view b, std::size_t at) { return byte_at(b, at) | byte_at(b, at + 1) << 8; }
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

enum Compression : std::uint32_t { plain = 0, rle8 = 1, rle4 = 2, bit_fields = 3, alpha_bit_fields = 6 };

// One channel of a bit-field pixel, widened to 8 bits by repeating its bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    std::uint32_t operator()(std::uint32_t pixel) const {
        if (!bits) return 0;
        std::uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8) return v >> (bits - 8);
        std::uint32_t out = 0;
        for (int at = 8 - bits; at > -bits; at -= bits) out |= at >= 0 ? v << at : v >> -at;
        return out & 0xff;
    }
};

struct Bitmap {
    int width = 0, height = 0;
    bool top_down = false;
    int bits = 0;
    std::uint32_t compression = plain;
    std::size_t pixels_at = 0;
    std::uint32_t palette[256] = {};
    int palette_size = 0;
    Channel red, green, blue, alpha;
    bool zero_alpha_is_opaque = false;
};

Bitmap read_header(std::string_view b, const std::string& name) {
    if (b.size() < 26) damaged(name, "bitmap header ends early");
    Bitmap bmp;
    const std::uint32_t header_size = le32(b, 14);
    if (header_size < 12 || 14 + std::uint64_t(header_size) > b.size()) damaged(name, "bitmap header ends early");
    std::size_t palette_at = 14 + header_size;
    int entry_size = 4;
    std::uint64_t colors_used = 0;
    if (header_size == 12) {  // the oldest (OS/2) header: 16-bit sizes, 3-byte palette entries
        bmp.width = int(le16(b, 18));
        bmp.height = int(le16(b, 20));
        bmp.bits = int(le16(b, 24));
        entry_size = 3;
    } else {
        if (header_size < 16) damaged(name, "unknown bitmap header");
        bmp.width = static_cast<std::int32_t>(le32(b, 18));
        const auto height = static_cast<std::int32_t>(le32(b, 22));
        bmp.top_down = height < 0;
        bmp.height = height < 0 ? -height : height;
        bmp.bits = int(le16(b, 28));
        if (header_size >= 20) bmp.compression = le32(b, 30);
        if (header_size >= 36) colors_used = le32(b, 46);
    }
    check_size(name, bmp.width, bmp.height);
    switch (bmp.bits) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: damaged(name, "unknown bit depth " + std::to_string(bmp.bits));
    }
    // OS/2's second header has its own compressions under the same numbers.
    if (header_size == 64 && bmp.compression >= bit_fields) damaged(name, "unknown compression");
    switch (bmp.compression) {
        case plain: break;
        case rle8: if (bmp.bits != 8) damaged(name, "compression does not match the bit depth"); break;
        case rle4: if (bmp.bits != 4) damaged(name, "compression does not match the bit depth"); break;
        case bit_fields:
        case alpha_bit_fields:
            if (bmp.bits != 16 && bmp.bits != 32) damaged(name, "compression does not match the bit depth");
            break;
        default: damaged(name, "unknown compression");
    }
    if (bmp.top_down && (bmp.compression == rle8 || bmp.compression == rle4))
        damaged(name, "compressed bitmap stored top-down");

    if (bmp.compression == bit_fields || bmp.compression == alpha_bit_fields) {
        const bool with_alpha = bmp.compression == alpha_bit_fields;
        std::size_t masks_at = 14 + 40;
        if (header_size == 40) palette_at += with_alpha ? 16 : 12;  // the masks follow the header
        if (header_size < 40 + (with_alpha ? 16u : 12u) && header_size != 40) damaged(name, "bitmap header ends early");
        if (masks_at + (with_alpha ? 16 : 12) > b.size()) damaged(name, "bitmap header ends early");
        bmp.red = Channel(le32(b, masks_at));
        bmp.green = Channel(le32(b, masks_at + 4));
        bmp.blue = Channel(le32(b, masks_at + 8));
        if (with_alpha || header_size >= 56) bmp.alpha = Channel(le32(b, masks_at + 12));
    } else if (bmp.bits == 16) {
        bmp.red = Channel(0x7c00);
        bmp.green = Channel(0x03e0);
        bmp.blue = Channel(0x001f);
    } else if (bmp.bits == 32) {
        bmp.red = Channel(0x00ff0000);
        bmp.green = Channel(0x0000ff00);
        bmp.blue = Channel(0x000000ff);
        bmp.alpha = Channel(0xff000000);
        bmp.zero_alpha_is_opaque = true;
    } else if (bmp.bits == 24) {
        bmp.red = Channel(0x00ff0000);
        bmp.green = Channel(0x0000ff00);
        bmp.blue = Channel(0x000000ff);
    }
    if (bmp.bits <= 8) {
        const std::uint64_t entries = colors_used ? std::min<std::uint64_t>(colors_used, 1u << bmp.bits) : 1u << bmp.bits;
        // Some writers give fewer entries than the data uses: an index past
        // the palette is black.
        const std::uint64_t room = palette_at < b.size() ? (b.size() - palette_at) / entry_size : 0;
        bmp.palette_size = int(std::min(entries, room));
        for (int i = 0; i < 256; ++i) bmp.palette[i] = 0xff000000u;
        for (int i = 0; i < bmp.palette_size; ++i) {
            const std::size_t at = palette_at + std::size_t(i) * entry_size;
            bmp.palette[i] = 0xff000000u | byte_at(b, at + 2) << 16 | byte_at(b, at + 1) << 8 | byte_at(b, at);
        }
    }
    bmp.pixels_at = le32(b, 10);
    if (bmp.pixels_at < 14 + std::size_t(header_size) || bmp.pixels_at > b.size())
        damaged(name, "the pixels are not in the file");
    return bmp;
}

// One stored row of an uncompressed bitmap into 0xAARRGGBB words.
void unpack_row(const Bitmap& bmp, const unsigned char* from, int columns, std::uint32_t* to) {
    switch (bmp.bits) {
        case 1: case 4: case 8: {
            const int per_byte = 8 / bmp.bits, mask = (1 << bmp.bits) - 1;
            for (int x = 0; x < columns; ++x) {
                const int shift = 8 - bmp.bits * (x % per_byte + 1);
                to[x] = bmp.palette[(from[x / per_byte] >> shift) & mask];
            }
            return;
        }
        case 24:
            for (int x = 0; x < columns; ++x, from += 3)
                to[x] = 0xff000000u | std::uint32_t(from[2]) << 16 | std::uint32_t(from[1]) << 8 | from[0];
            return;
        default: {
            const int bytes = bmp.bits / 8;
            for (int x = 0; x < columns; ++x, from += bytes) {
                const std::uint32_t p = bytes == 2 ? (from[0] | from[1] << 8)
                                                   : (from[0] | from[1] << 8 | from[2] << 16 | std::uint32_t(from[3]) << 24);
                const std::uint32_t a = bmp.alpha.bits ? bmp.alpha(p) : 0xff;
                to[x] = a << 24 | bmp.red(p) << 16 | bmp.green(p) << 8 | bmp.blue(p);
            }
        }
    }
}

void read_plain(std::string_view b, const Bitmap& bmp, const std::string& name, ShownRows& rows) {
    const std::uint64_t stride = (std::uint64_t(bmp.width) * bmp.bits + 31) / 32 * 4;
    const auto* data = reinterpret_cast<const unsigned char*>(b.data());
    const auto row_at = [&](int y) { return bmp.pixels_at + stride * std::uint64_t(bmp.top_down ? y : bmp.height - 1 - y); };
    // Each row needs its bytes up to its last pixel; padding may be cut.
    const std::uint64_t row_bytes = (std::uint64_t(bmp.width) * bmp.bits + 7) / 8;
    bool opaque = false;
    if (bmp.zero_alpha_is_opaque) {
        // Whether any alpha byte of the picture is set decides for every row.
        bool any = false;
        for (int y = 0; y < bmp.height && !any; ++y) {
            if (row_at(y) + row_bytes > b.size()) continue;
            for (int x = 0; x < bmp.width && !any; ++x) any = data[row_at(y) + std::uint64_t(x) * 4 + 3] != 0;
        }
        opaque = !any;
    }
    const int columns = rows.scales() ? bmp.width : rows.kept().width;
    for (int y = 0; y < rows.rows_needed(); ++y) {
        if (row_at(y) + row_bytes > b.size()) damaged(name, "the file ends early");
        std::uint32_t* to = rows.scales() ? rows.row() : rows.part_row(y);
        unpack_row(bmp, data + row_at(y), columns, to);
        if (opaque)
            for (int x = 0; x < columns; ++x) to[x] |= 0xff000000u;
        if (rows.scales()) rows.put(y);
        else rows.count_work(columns);
    }
}

// Run-length compressed rows, bottom-up. Runs past the right edge are cut;
// a delta or an end of line leaves pixels at palette colour 0.
void read_rle(std::string_view b, const Bitmap& bmp, const std::string& name, ShownRows& rows) {
    const std::uint32_t background = bmp.palette[0];
    const bool scales = rows.scales();
    const Size kept = rows.kept();
    const int columns = scales ? bmp.width : kept.width;
    if (!scales)
        for (int y = 0; y < kept.height; ++y) std::fill_n(rows.part_row(y), kept.width, background);
    else
        std::fill_n(rows.row(), bmp.width, background);
    int x = 0, stored_row = 0;  // stored_row 0 is the bottom row
    // The row being written, or nullptr when none of it is kept.
    const auto target = [&]() -> std::uint32_t* {
        const int y = bmp.height - 1 - stored_row;
        return scales ? rows.row() : rows.part_row(y);
    };
    std::uint32_t* to = target();
    const auto next_rows = [&](int count) {
        for (int i = 0; i < count && stored_row < bmp.height; ++i) {
            if (scales) {
                rows.put(bmp.height - 1 - stored_row);
                std::fill_n(rows.row(), bmp.width, background);
            }
            ++stored_row;
        }
        to = stored_row < bmp.height ? target() : nullptr;
    };
    const auto pixel = [&](std::uint32_t index) {
        if (to && x < columns) to[x] = bmp.palette[index & 0xff];
        ++x;
    };
    std::size_t at = bmp.pixels_at;
    while (stored_row < bmp.height) {
        if (at + 2 > b.size()) damaged(name, "the file ends early");
        const std::uint32_t count = byte_at(b, at), value = byte_at(b, at + 1);
        at += 2;
        rows.count_work(1 + std::min<std::uint32_t>(count, std::uint32_t(std::max(0, bmp.width - x))));
        if (count > 0) {  // a run of one index, or of two alternating ones
            const std::uint32_t end = std::min<std::uint32_t>(count, std::uint32_t(std::max(0, bmp.width - x)));
            for (std::uint32_t i = 0; i < end; ++i)
                pixel(bmp.compression == rle8 ? value : (i % 2 ? value & 0x0f : value >> 4));
            x += int(count - end);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            next_rows(1);
        } else if (value == 1) {  // end of the picture
            break;
        } else if (value == 2) {  // move right and up
            if (at + 2 > b.size()) damaged(name, "the file ends early");
            const int dx = int(byte_at(b, at)), dy = int(byte_at(b, at + 1));
            at += 2;
            x += dx;
            if (dy) next_rows(dy);
        } else {  // `value` indices as they are, padded to a 16-bit boundary
            const std::size_t bytes = bmp.compression == rle8 ? value : (value + 1) / 2;
            if (at + bytes > b.size()) damaged(name, "the file ends early");
            for (std::uint32_t i = 0; i < value; ++i) {
                const std::uint32_t byte = byte_at(b, at + (bmp.compression == rle8 ? i : i / 2));
                if (x >= bmp.width) { ++x; continue; }
                pixel(bmp.compression == rle8 ? byte : (i % 2 ? byte & 0x0f : byte >> 4));
            }
            at += (bytes + 1) & ~std::size_t(1);
        }
    }
    // The last row written; the rows never reached keep colour 0.
    if (scales && stored_row < bmp.height) rows.put(bmp.height - 1 - stored_row);
}

}  // namespace

void read_bmp(std::string_view bytes, const std::string& name, ShownRows& rows) {
    const Bitmap bmp = read_header(bytes, name);
    if (Size{bmp.width, bmp.height} != rows.whole()) damaged(name, "its header is not valid");
    if (bmp.compression == rle8 || bmp.compression == rle4) read_rle(bytes, bmp, name, rows);
    else read_plain(bytes, bmp, name, rows);
}

std::uint32_t bmp_fill(std::string_view bytes, const std::string& name) { return read_header(bytes, name).palette[0]; }

Size bmp_size(std::string_view bytes, const std::string& name) {
    const Bitmap bmp = read_header(bytes, name);
    return {bmp.width, bmp.height};
}

Pixmap decode_bmp_file(std::string_view bytes, const std::string& name) {
    const Bitmap bmp = read_header(bytes, name);
    WorkBudget budget(name, std::int64_t(bmp.width) * bmp.height);
    ShownRows rows({bmp.width, bmp.height}, PictureShown{}, budget);
    read_bmp(bytes, name, rows);
    return rows.finish(bmp.palette[0]);
}

}  // namespace skarvel::media_detail
