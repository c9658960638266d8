// GIF pixels for the image gif_walk.h found, by our own LZW decoder: WIC
// would pick its own image and stops at damaged data, where the Linux
// decoder keeps what it decoded. The same rules as there: colours from the
// image's map, else the file's; an index past the map is black; the
// transparent index at alpha 0; rows the data does not reach keep colour 0.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/media/budget.h"
#include "toolkit/media/gif_walk.h"
#include "toolkit/media/shown_rows.h"

namespace skarvel::media_detail {
namespace {

std::uint32_t byte_at(std::string_view b, std::size_t at) { return at < b.size() ? static_cast<unsigned char>(b[at]) : 0; }

// The codes of the image's data sub-blocks, least significant bit first.
class CodeReader {
public:
    CodeReader(std::string_view gif, std::size_t first_block) : gif_(gif), block_at_(first_block) {}

    // -1 when the data ends.
    int next(int size) {
        while (bits_ < size) {
            if (left_ == 0) {
                if (block_at_ >= gif_.size()) return -1;
                left_ = byte_at(gif_, block_at_);
                at_ = block_at_ + 1;
                block_at_ = at_ + left_;
                if (left_ == 0 || at_ + left_ > gif_.size()) return -1;
            }
            buffer_ |= std::uint32_t(byte_at(gif_, at_++)) << bits_;
            bits_ += 8;
            --left_;
        }
        const int code = int(buffer_ & ((1u << size) - 1));
        buffer_ >>= size;
        bits_ -= size;
        return code;
    }

private:
    std::string_view gif_;
    std::size_t block_at_;
    std::size_t at_ = 0;
    std::size_t left_ = 0;
    std::uint32_t buffer_ = 0;
    int bits_ = 0;
};

}  // namespace

// Rows are handed on as they are decoded, in the order stored: an
// interlaced picture's in four passes, each row whole. A part from the top
// stops after its last row; an interlaced picture made smaller holds its
// colour indices (a byte a pixel) until the last pass, up to a bound, as
// the Linux decoder does.
std::uint32_t decode_gif_image(std::string_view gif, const GifImage& image, const std::string& name, ShownRows& rows) {
    std::array<std::uint32_t, 256> palette;
    palette.fill(0xff000000u);
    const std::uint32_t local = byte_at(gif, image.descriptor + 9);
    const std::uint32_t global = byte_at(gif, 10);
    std::size_t map_at = 0, colours = 0;
    if (local & 0x80) {
        map_at = image.descriptor + 10;
        colours = std::size_t(2) << (local & 7);
    } else if (global & 0x80) {
        map_at = 13;
        colours = std::size_t(2) << (global & 7);
    }
    for (std::size_t i = 0; i < colours && map_at + 3 * i + 2 < gif.size(); ++i)
        palette[i] = 0xff000000u | byte_at(gif, map_at + 3 * i) << 16 | byte_at(gif, map_at + 3 * i + 1) << 8 |
                     byte_at(gif, map_at + 3 * i + 2);
    if (image.transparent >= 0) palette[image.transparent & 0xff] &= 0x00ffffffu;

    // Rows the data does not reach show colour 0.
    const std::uint32_t fill = palette[0];
    const int min_size = int(byte_at(gif, image.data));
    if (min_size < 1 || min_size > 11 || image.width <= 0) return fill;

    const bool hold = image.interlaced && rows.scales();
    const std::int64_t held = hold ? std::int64_t(image.width) * image.height : 0;
    if (held > max_held_interlaced_pixels)
        too_complex(name, "it is interlaced, and making it smaller needs more than " +
                              std::to_string(max_held_interlaced_pixels / 1'000'000) + " million pixels held");
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(held));
    std::vector<bool> decoded(hold ? std::size_t(image.height) : 0);
    std::vector<std::uint8_t> line(std::size_t(image.width), 0);
    const int needed = image.interlaced ? image.height : rows.rows_needed();

    int x = 0, row = 0, pass = 0, rows_done = 0;
    // The row decoded so far (the rest of it colour 0) handed on.
    const auto hand_on = [&] {
        if (hold) {
            std::copy(line.begin(), line.end(), indices.begin() + std::ptrdiff_t(row) * image.width);
            decoded[std::size_t(row)] = true;
            rows.count_work(image.width);
        } else {
            std::uint32_t* to = rows.row();
            for (int i = 0; i < image.width; ++i) to[i] = palette[line[std::size_t(i)]];
            rows.put(row);
        }
        std::fill(line.begin(), line.end(), std::uint8_t(0));
    };
    const auto put = [&](std::uint8_t index) {
        if (row < 0) return;
        line[std::size_t(x)] = index;
        if (++x == image.width) {
            x = 0;
            hand_on();
            row = ++rows_done < needed ? next_gif_row(row, pass, image) : -1;
        }
    };

    const int clear = 1 << min_size, end = clear + 1;
    std::array<std::uint16_t, 4096> prefix{};
    std::array<std::uint8_t, 4096> suffix{};
    std::array<std::uint8_t, 4097> stack{};
    for (int i = 0; i < clear; ++i) suffix[std::size_t(i)] = std::uint8_t(i);
    int size = min_size + 1, next = clear + 2, previous = -1;
    std::uint8_t first = 0;
    CodeReader codes(gif, image.data + 1);
    while (row >= 0) {
        const int code = codes.next(size);
        if (code < 0 || code == end) break;
        if (code == clear) {
            size = min_size + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code > clear) break;
            first = std::uint8_t(code);
            put(first);
            previous = code;
            continue;
        }
        if (code > next) break;  // names an entry not made yet: damaged
        std::size_t depth = 0;
        if (code == next) stack[depth++] = first;  // the string just made, and its own first byte
        int walk = code == next ? previous : code;
        while (walk > clear && depth < stack.size() - 1) {
            stack[depth++] = suffix[std::size_t(walk)];
            walk = prefix[std::size_t(walk)];
        }
        if (walk >= clear) break;
        first = std::uint8_t(walk);
        stack[depth++] = first;
        while (depth > 0) put(stack[--depth]);
        if (next < 4096) {
            prefix[std::size_t(next)] = std::uint16_t(previous);
            suffix[std::size_t(next)] = first;
            ++next;
            if (next == (1 << size) && size < 12) ++size;
        }
        previous = code;
    }
    // Data cut short or damaged inside a row: what was decoded of it stays.
    if (row >= 0 && x > 0) hand_on();
    for (int y = 0; hold && y < image.height; ++y) {
        if (!decoded[std::size_t(y)]) continue;
        std::uint32_t* to = rows.row();
        const std::uint8_t* from = &indices[std::size_t(y) * std::size_t(image.width)];
        for (int i = 0; i < image.width; ++i) to[i] = palette[from[i]];
        rows.put(y);
    }
    return fill;
}

}  // namespace skarvel::media_detail
