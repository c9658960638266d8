#include "toolkit/media/jpeg_plain.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "toolkit/media/internal.h"

namespace skarvel::media_detail {
namespace {

// Where the k-th coefficient of a block, in the order they are stored,
// goes in the 8 x 8 block.
constexpr std::uint8_t natural_order[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                            12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                            35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                            58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

struct Huffman {
    bool defined = false;
    std::int32_t max_code[17] = {};  // the largest code of each length; -1 for none
    std::int32_t value_offset[17] = {};  // a code of that length + this = its value's index
    std::uint8_t values[256] = {};
    // The first 9 bits to the code's length << 8 | its value; 0 for a longer code.
    std::uint16_t fast[512] = {};
};

constexpr int fast_bits = 9;

// The codes from their counts per length, as the standard assigns them;
// false for counts no code can have (as libjpeg refuses them, an all-ones
// code among them).
bool build(Huffman& table, const std::uint8_t* counts, const std::uint8_t* values, int total) {
    table = Huffman{};
    std::copy(values, values + total, table.values);
    std::int32_t code = 0;
    int index = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = counts[length - 1];
        if (code + count >= std::int32_t(1) << length) return false;
        table.value_offset[length] = index - code;
        table.max_code[length] = count ? code + count - 1 : -1;
        for (int i = 0; i < count && length <= fast_bits; ++i) {
            const int first = (code + i) << (fast_bits - length);
            for (int j = 0; j < 1 << (fast_bits - length); ++j)
                table.fast[first + j] = std::uint16_t(length << 8 | values[index + i]);
        }
        code += count;
        index += count;
        code <<= 1;
    }
    table.defined = true;
    return true;
}

// The entropy-coded bits, with the stuffed zero after each 0xFF taken out.
// At a marker or the end of the bytes it gives zero bits and remembers how
// many: a sound scan never reads them.
class BitReader {
public:
    BitReader(const std::uint8_t* at, const std::uint8_t* end) : at_(at), end_(end) {}

    int bits(int n) {
        if (n == 0) return 0;
        if (count_ < n) fill();
        const int value = int(buffer_ >> (64 - n));
        buffer_ <<= n;
        count_ -= n;
        return value;
    }

    // The value of the next code of `table`; -1 if no code matches.
    int decode(const Huffman& table) {
        if (count_ < 16) fill();
        if (const std::uint16_t hit = table.fast[buffer_ >> (64 - fast_bits)]) {
            const int length = hit >> 8;
            buffer_ <<= length;
            count_ -= length;
            return hit & 0xff;
        }
        std::int32_t code = 0;
        for (int length = 1; length <= 16; ++length) {
            code = code << 1 | std::int32_t(buffer_ >> 63);
            buffer_ <<= 1;
            --count_;
            if (code <= table.max_code[length]) return table.values[code + table.value_offset[length]];
        }
        return -1;
    }

    // Whether the bits read so far were all the scan's own.
    bool sound() const { return count_ >= padding_ * 8; }

    // A restart marker must come next, after at most the partial byte's
    // padding bits; it starts the next interval's bits afresh.
    bool restart(int number) {
        fill();
        if (!sound() || count_ - padding_ * 8 >= 8) return false;
        if (at_ + 1 >= end_ || at_[0] != 0xFF || at_[1] != 0xD0 + number) return false;
        at_ += 2;
        buffer_ = 0;
        count_ = 0;
        padding_ = 0;
        at_marker_ = false;
        return true;
    }

private:
    void fill() {
        while (count_ <= 56) {
            std::uint64_t byte = 0;
            bool own = false;
            if (!at_marker_ && at_ < end_) {
                if (*at_ != 0xFF) {
                    byte = *at_++;
                    own = true;
                } else if (at_ + 1 < end_ && at_[1] == 0x00) {
                    byte = 0xFF;
                    at_ += 2;
                    own = true;
                } else {
                    at_marker_ = true;
                }
            }
            if (!own) ++padding_;
            buffer_ |= byte << (56 - count_);
            count_ += 8;
        }
    }

    const std::uint8_t* at_;
    const std::uint8_t* end_;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
    int padding_ = 0;  // zero bytes given after the scan's own
    bool at_marker_ = false;
};

// A coefficient of `size` bits, from the bits that follow its code.
int extend(int value, int size) { return size && value < 1 << (size - 1) ? value - (1 << size) + 1 : value; }

// libjpeg's limits for the inverse DCT's results: 128 + the value, clamped
// to 0..255, with its wrap-around for values far out of range (so that a
// damaged block looks as it does with libjpeg).
struct RangeLimit {
    std::array<std::uint8_t, 1024> table{};
    RangeLimit() {
        for (int v = 0; v < 1024; ++v)
            table[std::size_t(v)] = std::uint8_t(v < 128 ? 128 + v : v < 512 ? 255 : v < 896 ? 0 : v - 896);
    }
    std::uint8_t operator()(std::int64_t value) const { return table[std::size_t(value & 1023)]; }
};

// The integer inverse DCT of libjpeg (its "islow" method), for its exact
// results: the same constants, the same rounding, two passes.
constexpr int const_bits = 13, pass1_bits = 2;

// One pass over eight values (a column, then a row): the eight sums before
// they are scaled down.
void inverse_dct_8(const std::int64_t in[8], std::int64_t out[8]) {
    constexpr std::int64_t f0_298 = 2446, f0_390 = 3196, f0_541 = 4433, f0_765 = 6270, f0_899 = 7373,
                           f1_175 = 9633, f1_501 = 12299, f1_847 = 15137, f1_961 = 16069, f2_053 = 16819,
                           f2_562 = 20995, f3_072 = 25172;
    std::int64_t z2 = in[2], z3 = in[6];
    std::int64_t z1 = (z2 + z3) * f0_541;
    std::int64_t tmp2 = z1 + z3 * -f1_847, tmp3 = z1 + z2 * f0_765;
    std::int64_t tmp0 = (in[0] + in[4]) * (1 << const_bits);
    std::int64_t tmp1 = (in[0] - in[4]) * (1 << const_bits);
    const std::int64_t tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    tmp0 = in[7];
    tmp1 = in[5];
    tmp2 = in[3];
    tmp3 = in[1];
    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    std::int64_t z4 = tmp1 + tmp3;
    const std::int64_t z5 = (z3 + z4) * f1_175;
    tmp0 *= f0_298;
    tmp1 *= f2_053;
    tmp2 *= f3_072;
    tmp3 *= f1_501;
    z1 *= -f0_899;
    z2 *= -f2_562;
    z3 = z3 * -f1_961 + z5;
    z4 = z4 * -f0_390 + z5;
    tmp0 += z1 + z3;
    tmp1 += z2 + z4;
    tmp2 += z2 + z3;
    tmp3 += z1 + z4;
    out[0] = tmp10 + tmp3;
    out[7] = tmp10 - tmp3;
    out[1] = tmp11 + tmp2;
    out[6] = tmp11 - tmp2;
    out[2] = tmp12 + tmp1;
    out[5] = tmp12 - tmp1;
    out[3] = tmp13 + tmp0;
    out[4] = tmp13 - tmp0;
}

void inverse_dct(const std::int16_t* coefficients, const std::uint16_t* quant, std::uint8_t* out, int stride,
                 const RangeLimit& limit) {
    auto descale = [](std::int64_t x, int n) { return (x + (std::int64_t(1) << (n - 1))) >> n; };
    int workspace[64];
    std::int64_t in[8], sums[8];
    for (int column = 0; column < 8; ++column) {
        const std::int16_t* c = coefficients + column;
        const std::uint16_t* q = quant + column;
        int* ws = workspace + column;
        for (int row = 0; row < 8; ++row) in[row] = std::int64_t(c[8 * row]) * std::int64_t(q[8 * row]);
        if (!c[8] && !c[16] && !c[24] && !c[32] && !c[40] && !c[48] && !c[56]) {
            const int dc = int(in[0] * (1 << pass1_bits));
            for (int row = 0; row < 8; ++row) ws[8 * row] = dc;
            continue;
        }
        inverse_dct_8(in, sums);
        for (int row = 0; row < 8; ++row) ws[8 * row] = int(descale(sums[row], const_bits - pass1_bits));
    }
    for (int row = 0; row < 8; ++row) {
        const int* ws = workspace + 8 * row;
        std::uint8_t* o = out + row * stride;
        for (int k = 0; k < 8; ++k) in[k] = ws[k];
        inverse_dct_8(in, sums);
        for (int k = 0; k < 8; ++k) o[k] = limit(descale(sums[k], const_bits + pass1_bits + 3));
    }
}

struct Component {
    int id = 0;
    int quant = 0;
    int dc_table = 0, ac_table = 0;
    bool in_scan = false;
};

std::uint32_t be16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }

}  // namespace

// What the headers say, up to the scan's first byte.
struct PlainJpeg::Headers {
    std::array<std::array<std::uint16_t, 64>, 4> quant{};
    std::array<bool, 4> quant_defined{};
    std::array<Huffman, 4> dc_tables, ac_tables;
    std::vector<Component> components;  // in the frame's order: Y, Cb, Cr
    std::vector<std::size_t> scan_order;
    int width = 0, height = 0;
    int restart_interval = 0;
    const std::uint8_t* scan = nullptr;
    const std::uint8_t* end = nullptr;
};

PlainJpeg::PlainJpeg(std::unique_ptr<const Headers> headers) : headers_(std::move(headers)) {}
PlainJpeg::PlainJpeg(PlainJpeg&&) noexcept = default;
PlainJpeg::~PlainJpeg() = default;

Size PlainJpeg::size() const { return {headers_->width, headers_->height}; }

std::optional<PlainJpeg> PlainJpeg::open(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::uint8_t* const end = data + bytes.size();
    if (bytes.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
    auto headers = std::make_unique<Headers>();
    auto& [quant, quant_defined, dc_tables, ac_tables, components, scan_order, width, height, restart_interval,
           scan_at, scan_end] = *headers;
    const std::uint8_t* at = data + 2;
    // The markers up to the scan, each by its length.
    for (;;) {
        if (end - at < 4 || at[0] != 0xFF) return std::nullopt;
        const int marker = at[1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::uint32_t length = be16(at + 2);
        if (length < 2 || std::size_t(end - at - 2) < length) return std::nullopt;
        const std::uint8_t* segment = at + 4;
        const std::uint8_t* const segment_end = at + 2 + length;
        at = segment_end;
        if (marker == 0xDB) {  // quantization tables
            while (segment < segment_end) {
                const int precision = segment[0] >> 4, slot = segment[0] & 15;
                // 16-bit tables belong to 12-bit pictures; left to the system.
                if (precision != 0 || slot > 3 || segment_end - segment < 65) return std::nullopt;
                for (int k = 0; k < 64; ++k) quant[std::size_t(slot)][natural_order[k]] = segment[1 + k];
                quant_defined[std::size_t(slot)] = true;
                segment += 65;
            }
        } else if (marker == 0xC4) {  // Huffman tables
            while (segment < segment_end) {
                if (segment_end - segment < 17) return std::nullopt;
                const int kind = segment[0] >> 4, slot = segment[0] & 15;
                if (kind > 1 || slot > 3) return std::nullopt;
                int total = 0;
                for (int i = 1; i <= 16; ++i) total += segment[i];
                if (total > 256 || segment_end - segment < 17 + total) return std::nullopt;
                Huffman& table = (kind == 0 ? dc_tables : ac_tables)[std::size_t(slot)];
                if (!build(table, segment + 1, segment + 17, total)) return std::nullopt;
                segment += 17 + total;
            }
        } else if (marker == 0xC0 || marker == 0xC1) {  // baseline and extended sequential, Huffman
            if (!components.empty() || length < 8 || segment[0] != 8) return std::nullopt;
            height = int(be16(segment + 1));
            width = int(be16(segment + 3));
            const int count = segment[5];
            if ((count != 1 && count != 3) || length != std::uint32_t(8 + 3 * count) || width == 0 || height == 0)
                return std::nullopt;
            for (int i = 0; i < count; ++i) {
                const std::uint8_t* c = segment + 6 + 3 * i;
                // Subsampled colour is left to the system's decoder with its smoothing.
                if (c[1] != 0x11 || c[2] > 3) return std::nullopt;
                // Components named R, G and B hold RGB, not YCbCr.
                if (count == 3 && c[0] == "RGB"[i]) return std::nullopt;
                components.push_back({.id = c[0], .quant = c[2]});
            }
        } else if ((marker >= 0xC2 && marker <= 0xCF) || marker == 0xDC) {
            // Progressive, lossless, arithmetic coded, or a height given later.
            return std::nullopt;
        } else if (marker == 0xDD) {
            if (length != 4) return std::nullopt;
            restart_interval = int(be16(segment));
        } else if (marker == 0xEE) {
            // An Adobe marker says how the colours are transformed, if at all.
            return std::nullopt;
        } else if (marker == 0xDA) {
            // The scan must hold every component, interleaved, in one pass.
            if (components.empty() || length != std::uint32_t(6 + 2 * components.size()) ||
                segment[0] != components.size())
                return std::nullopt;
            for (std::size_t i = 0; i < components.size(); ++i) {
                const std::uint8_t* c = segment + 1 + 2 * i;
                std::size_t k = 0;
                while (k < components.size() && (components[k].id != c[0] || components[k].in_scan)) ++k;
                if (k == components.size()) return std::nullopt;
                Component& taken = components[k];
                taken.in_scan = true;
                taken.dc_table = c[1] >> 4;
                taken.ac_table = c[1] & 15;
                if (taken.dc_table > 3 || taken.ac_table > 3 || !dc_tables[std::size_t(taken.dc_table)].defined ||
                    !ac_tables[std::size_t(taken.ac_table)].defined || !quant_defined[std::size_t(taken.quant)])
                    return std::nullopt;
                scan_order.push_back(k);
            }
            const std::uint8_t* spectral = segment + 1 + 2 * components.size();
            if (spectral[0] != 0 || spectral[1] != 63 || spectral[2] != 0) return std::nullopt;
            break;
        } else if (marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) {
            return std::nullopt;
        }
        // Anything else (application data, comments) is passed over.
    }
    scan_at = at;
    scan_end = end;
    return PlainJpeg(std::move(headers));
}

bool PlainJpeg::decode(int rows, const std::function<void(int y, const std::uint32_t* pixels)>& row) const {
    const Headers& h = *headers_;
    const int width = h.width, height = h.height;
    rows = std::min(rows, height);
    // libjpeg's fixed-point YCbCr to RGB, from its tables.
    static const struct Tables {
        int cr_r[256], cb_b[256];
        std::int64_t cr_g[256], cb_g[256];
        Tables() {
            constexpr int scale_bits = 16;
            constexpr std::int64_t one_half = std::int64_t(1) << (scale_bits - 1);
            auto fix = [](double x) { return std::int64_t(x * (1 << scale_bits) + 0.5); };
            for (int i = 0; i < 256; ++i) {
                const std::int64_t x = i - 128;
                cr_r[i] = int((fix(1.40200) * x + one_half) >> scale_bits);
                cb_b[i] = int((fix(1.77200) * x + one_half) >> scale_bits);
                cr_g[i] = -fix(0.71414) * x;
                cb_g[i] = -fix(0.34414) * x + one_half;
            }
        }
    } tables;
    static const RangeLimit limit;

    // One row of blocks at a time: its 8 lines of each component, made into
    // pixels and handed on before the next row of blocks is decoded.
    const int blocks_wide = (width + 7) / 8, blocks_high = (rows + 7) / 8;
    const int stride = blocks_wide * 8;
    std::vector<std::vector<std::uint8_t>> planes(h.components.size(),
                                                  std::vector<std::uint8_t>(std::size_t(stride) * 8));
    std::vector<std::uint32_t> line_pixels(static_cast<std::size_t>(width));
    auto clamp = [](int v) { return std::uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    auto put_rows = [&](int block_row) {
        for (int line = 0; line < 8 && block_row * 8 + line < rows; ++line) {
            const std::size_t at_line = std::size_t(line) * std::size_t(stride);
            std::uint32_t* pixel = line_pixels.data();
            if (planes.size() == 1) {
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t v = planes[0][at_line + std::size_t(x)];
                    pixel[x] = 0xff000000u | v << 16 | v << 8 | v;
                }
            } else {
                for (int x = 0; x < width; ++x) {
                    const int luma = planes[0][at_line + std::size_t(x)];
                    const int cb = planes[1][at_line + std::size_t(x)];
                    const int cr = planes[2][at_line + std::size_t(x)];
                    const std::uint32_t r = clamp(luma + tables.cr_r[cr]);
                    const std::uint32_t g = clamp(luma + int((tables.cb_g[cb] + tables.cr_g[cr]) >> 16));
                    const std::uint32_t b = clamp(luma + tables.cb_b[cb]);
                    pixel[x] = 0xff000000u | r << 16 | g << 8 | b;
                }
            }
            row(block_row * 8 + line, pixel);
        }
    };

    BitReader reader(h.scan, h.end);
    int predictions[3] = {};
    int until_restart = h.restart_interval, next_restart = 0;
    for (int by = 0; by < blocks_high; ++by) {
        for (int bx = 0; bx < blocks_wide; ++bx) {
            if (h.restart_interval) {
                if (until_restart == 0) {
                    if (!reader.restart(next_restart)) return false;
                    next_restart = (next_restart + 1) & 7;
                    predictions[0] = predictions[1] = predictions[2] = 0;
                    until_restart = h.restart_interval;
                }
                --until_restart;
            }
            for (const std::size_t i : h.scan_order) {
                const Component& c = h.components[i];
                std::int16_t block[64] = {};
                const int dc_size = reader.decode(h.dc_tables[std::size_t(c.dc_table)]);
                if (dc_size < 0 || dc_size > 11) return false;
                // A sum past the range of int is refused, as libjpeg-turbo refuses it.
                const std::int64_t dc = std::int64_t(predictions[i]) + extend(reader.bits(dc_size), dc_size);
                if (dc < INT_MIN || dc > INT_MAX) return false;
                predictions[i] = int(dc);
                // libjpeg keeps coefficients in 16 bits.
                block[0] = std::int16_t(predictions[i]);
                const Huffman& ac = h.ac_tables[std::size_t(c.ac_table)];
                for (int k = 1; k < 64;) {
                    const int symbol = reader.decode(ac);
                    if (symbol < 0) return false;
                    const int run = symbol >> 4, size = symbol & 15;
                    if (size == 0) {
                        if (run != 15) break;
                        k += 16;
                        continue;
                    }
                    k += run;
                    if (k > 63 || size > 10) return false;
                    block[natural_order[k]] = std::int16_t(extend(reader.bits(size), size));
                    ++k;
                }
                inverse_dct(block, h.quant[std::size_t(c.quant)].data(), planes[i].data() + std::size_t(bx) * 8, stride,
                            limit);
            }
        }
        // A row of blocks is handed on only once every bit of it was the scan's own.
        if (!reader.sound()) return false;
        put_rows(by);
    }
    return true;
}

std::optional<Pixmap> decode_plain_jpeg(std::string_view bytes, const std::string& name) {
    std::optional<PlainJpeg> plain = PlainJpeg::open(bytes);
    if (!plain) return std::nullopt;
    const Size size = plain->size();
    check_size(name, size.width, size.height);
    Pixmap out(size.width, size.height);
    const bool whole = plain->decode(size.height, [&](int y, const std::uint32_t* pixels) {
        std::copy(pixels, pixels + size.width, &out.at(0, y));
    });
    if (!whole) return std::nullopt;
    return out;
}

}  // namespace skarvel::media_detail
