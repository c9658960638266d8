// The GIF walk and dry decoding of toolkit/media/gif_walk.h. Every step keeps to
// the loader's rules with the same bytes, quirks included (an empty first
// block of a graphic control extension, reads that stop at the end of the
// file, codes read past the end of a short block), because the point is to
// show what collections were made to show.
#include "toolkit/media/gif_walk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace skarvel::media_detail {
namespace {

constexpr int max_code_bits = 12;
constexpr int table_size = 1 << max_code_bits;
constexpr std::size_t stack_size = 2 * table_size;  // the decoder's stack, in entries

// Reading from memory as SDL does: a read past the end takes what is left and fails.
class Reader {
public:
    Reader(std::string_view bytes, std::size_t at) : bytes_(bytes), at_(std::min(at, bytes.size())) {}

    bool read(unsigned char* out, std::size_t n) {
        const std::size_t have = std::min(n, bytes_.size() - at_);
        if (out && have) std::memcpy(out, bytes_.data() + at_, have);
        at_ += have;
        return have == n;
    }
    bool byte(unsigned char& c) { return read(&c, 1); }
    std::size_t at() const { return at_; }

private:
    std::string_view bytes_;
    std::size_t at_;
};

// A data sub-block into `buf`: its length, or -1 when the file ends first.
int data_block(Reader& in, unsigned char* buf) {
    unsigned char count = 0;
    if (!in.byte(count)) return -1;
    if (count != 0 && !in.read(buf, count)) return -1;
    return count;
}

bool skip_color_map(Reader& in, int entries) { return in.read(nullptr, 3 * std::size_t(entries)); }

constexpr int overflow = -100;

// The decoder's state and its two steps: the next code from the sub-blocks,
// and the next pixel value from the codes.
struct Lzw {
    explicit Lzw(Reader& in, int code_bits) : in(in), set_code_size(code_bits) {
        code_size = set_code_size + 1;
        clear_code = 1 << set_code_size;
        end_code = clear_code + 1;
        max_code_size = 2 * clear_code;
        max_code = clear_code + 2;
        for (int i = 0; i < clear_code; ++i) table[1][i] = i;
    }

    int code(int size) {
        if (curbit + size >= lastbit) {
            if (done) return -1;
            buf[0] = last_byte >= 2 ? buf[last_byte - 2] : 0;
            buf[1] = last_byte >= 1 ? buf[last_byte - 1] : 0;
            int count = data_block(in, &buf[2]);
            if (count <= 0) {
                count = 0;
                done = true;
            }
            last_byte = 2 + count;
            curbit = curbit - lastbit + 16;
            lastbit = (2 + count) * 8;
        }
        int value = 0;
        for (int i = curbit, j = 0; j < size; ++i, ++j) {
            if (i < 0 || std::size_t(i / 8) >= buf.size()) return overflow;
            value |= ((buf[i / 8] >> (i % 8)) & 1) << j;
        }
        curbit += size;
        return value;
    }

    bool push(int value) {
        if (sp == stack_size) return false;
        stack[sp++] = value;
        return true;
    }

    int next() {
        if (fresh) {
            fresh = false;
            do firstcode = oldcode = code(code_size);
            while (firstcode == clear_code);
            return firstcode;
        }
        if (sp > 0) return stack[--sp];
        int c;
        while ((c = code(code_size)) >= 0) {
            if (c == clear_code) {
                for (int i = 0; i < table_size; ++i) {
                    table[0][i] = 0;
                    table[1][i] = i < clear_code ? i : 0;
                }
                code_size = set_code_size + 1;
                max_code_size = 2 * clear_code;
                max_code = clear_code + 2;
                sp = 0;
                firstcode = oldcode = code(code_size);
                return firstcode;
            }
            if (c == end_code) return -2;
            const int incode = c;
            if (c >= max_code) {
                if (!push(firstcode)) return overflow;
                c = oldcode;
            }
            while (c >= clear_code) {
                if (c < 0 || c >= table_size) return -3;
                if (!push(table[1][c])) return overflow;
                if (c == table[0][c]) return -3;
                c = table[0][c];
            }
            if (c < 0 || c >= table_size) return -4;
            firstcode = table[1][c];
            if (!push(firstcode)) return overflow;
            if ((c = max_code) < table_size) {
                table[0][c] = oldcode;
                table[1][c] = firstcode;
                ++max_code;
                if (max_code >= max_code_size && max_code_size < table_size) {
                    max_code_size *= 2;
                    ++code_size;
                }
            }
            oldcode = incode;
            if (sp > 0) return stack[--sp];
        }
        return c;
    }

    Reader& in;
    std::array<unsigned char, 280> buf{};
    int curbit = 0, lastbit = 0, last_byte = 0;
    bool done = false;
    bool fresh = true;
    int set_code_size, code_size, clear_code, end_code, max_code_size, max_code;
    int firstcode = 0, oldcode = 0;
    int table[2][table_size] = {};
    int stack[stack_size] = {};
    std::size_t sp = 0;
};

}  // namespace

std::optional<GifImage> gif_image_to_decode(std::string_view gif) {
    Reader in(gif, 0);
    unsigned char header[6], screen[7];
    if (!in.read(header, sizeof header) || !in.read(screen, sizeof screen)) return std::nullopt;
    if ((screen[4] & 0x80) && !skip_color_map(in, 2 << (screen[4] & 7))) return std::nullopt;
    unsigned char block[256] = {};
    int transparent = -1;
    for (;;) {
        unsigned char c = 0;
        if (!in.byte(c) || c == ';') return std::nullopt;
        if (c == '!') {
            unsigned char label = 0;
            if (!in.byte(label)) return std::nullopt;
            // A graphic control extension's first block is taken whatever its length, even 0.
            if (label == 0xf9) {
                data_block(in, block);
                if (block[0] & 1) transparent = block[3];
            }
            while (data_block(in, block) > 0) {
            }
            continue;
        }
        if (c != ',') continue;  // stray bytes are passed over
        const std::size_t descriptor = in.at() - 1;
        unsigned char d[9];
        if (!in.read(d, sizeof d)) return std::nullopt;
        if ((d[8] & 0x80) && !skip_color_map(in, 1 << ((d[8] & 7) + 1))) return std::nullopt;
        GifImage image{d[4] | d[5] << 8, d[6] | d[7] << 8, (d[8] & 0x40) != 0, descriptor, in.at(), transparent};
        unsigned char code_bits = 0;
        if (!in.byte(code_bits)) return std::nullopt;
        // An image it cannot start is passed over, and the walk goes on right
        // after its code size byte, in the middle of its data.
        if (code_bits > max_code_bits || image.width == 0 || image.height == 0) continue;
        return image;
    }
}

bool gif_decodes_within_bounds(std::string_view gif, const GifImage& image) {
    Reader in(gif, image.data);
    unsigned char code_bits = 0;
    if (!in.byte(code_bits) || code_bits > max_code_bits) return true;  // nothing is decoded
    const auto lzw = std::make_unique<Lzw>(in, code_bits);
    // The pixels in the order they are stored, as far as the decoder goes.
    int x = 0, y = 0, pass = 0;
    for (;;) {
        const int value = lzw->next();
        if (value == overflow) return false;
        if (value < 0) return true;
        if (++x == image.width) {
            x = 0;
            y = next_gif_row(y, pass, image);
            if (y < 0) return true;
        }
    }
}

int next_gif_row(int row, int& pass, const GifImage& image) {
    if (!image.interlaced) {
        ++row;
    } else {
        row += pass <= 1 ? 8 : pass == 2 ? 4 : 2;
        if (row >= image.height) {
            // A pass that starts below the picture ends it: the rows of the
            // later passes stay as they were (pictures 2 to 4 rows high).
            ++pass;
            if (pass > 3) return -1;
            row = pass == 1 ? 4 : pass == 2 ? 2 : 1;
        }
    }
    return row < image.height ? row : -1;
}

}  // namespace skarvel::media_detail
