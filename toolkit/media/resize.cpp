// Cutting and scaling decoded pictures down to what is shown, for the
// decoders that cannot do it while decoding.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "toolkit/media.h"
#include "toolkit/media/internal.h"

namespace skarvel {
namespace {

// Which source pixels make up each pixel of the smaller picture along one
// axis, and how much of each: the part of the pixel's span it covers. Flat,
// because the inner loops walk it for every pixel.
struct Spans {
    std::vector<int> first, count, weights_at;
    std::vector<float> weights;
};

Spans spans(int from, int to) {
    Spans result;
    const double ratio = double(from) / double(to);
    for (int i = 0; i < to; ++i) {
        const double begin = i * ratio, end = std::min(double(from), (i + 1) * ratio);
        const int first = std::min(from - 1, int(std::floor(begin)));
        result.first.push_back(first);
        result.weights_at.push_back(int(result.weights.size()));
        int count = 0;
        for (int j = first; j < from && j < end; ++j, ++count)
            result.weights.push_back(float((std::min(end, double(j + 1)) - std::max(begin, double(j))) / ratio));
        result.count.push_back(count);
    }
    return result;
}

// One source row averaged along x into `out`: alpha, then red, green and
// blue each weighed by alpha, for every pixel of the smaller row.
void shrink_row(const std::uint32_t* source, const Spans& columns, std::vector<float>& out) {
    for (std::size_t x = 0; x < columns.first.size(); ++x) {
        const std::uint32_t* p = source + columns.first[x];
        const float* w = &columns.weights[std::size_t(columns.weights_at[x])];
        float a = 0, red = 0, green = 0, blue = 0;
        for (int c = 0; c < columns.count[x]; ++c) {
            const float weight = w[c] * float(p[c] >> 24);
            a += weight;
            red += weight * float((p[c] >> 16) & 0xff);
            green += weight * float((p[c] >> 8) & 0xff);
            blue += weight * float(p[c] & 0xff);
        }
        float* o = &out[x * 4];
        o[0] = a;
        o[1] = red;
        o[2] = green;
        o[3] = blue;
    }
}

}  // namespace

Size fitted_size(Size size, Size limit) {
    if (size.width <= limit.width && size.height <= limit.height) return size;
    const double scale = std::min(double(limit.width) / size.width, double(limit.height) / size.height);
    return {std::clamp(int(std::lround(size.width * scale)), 1, std::max(1, limit.width)),
            std::clamp(int(std::lround(size.height * scale)), 1, std::max(1, limit.height))};
}

Pixmap crop_top_left(Pixmap picture, Size size) {
    const int width = std::min(picture.width, size.width), height = std::min(picture.height, size.height);
    if (width == picture.width && height == picture.height) return picture;
    Pixmap part(std::max(width, 0), std::max(height, 0));
    for (int y = 0; y < part.height; ++y)
        std::memcpy(&part.at(0, y), &picture.at(0, y), std::size_t(part.width) * 4);
    return part;
}

Pixmap shrink_to_fit(Pixmap picture, Size size) {
    const Size target = fitted_size({picture.width, picture.height}, size);
    if (target == Size{picture.width, picture.height}) return picture;
    return media_detail::shrink_to(picture, target);
}

namespace media_detail {

// Colours are averaged weighed by their alpha, so that a see-through
// pixel's colour (often black) does not darken the edge of what is seen.
Pixmap shrink_to(const Pixmap& picture, Size size) {
    const int width = std::min(size.width, picture.width), height = std::min(size.height, picture.height);
    const Spans columns = spans(picture.width, width), rows = spans(picture.height, height);
    Pixmap out(width, height);
    std::vector<float> sum(std::size_t(width) * 4), row(std::size_t(width) * 4);
    int row_made = -1;  // a source row shared by two pixel rows is averaged once
    for (int y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int r = 0; r < rows.count[std::size_t(y)]; ++r) {
            const int source_row = rows.first[std::size_t(y)] + r;
            if (source_row != row_made) shrink_row(&picture.at(0, source_row), columns, row);
            row_made = source_row;
            const float weight = rows.weights[std::size_t(rows.weights_at[std::size_t(y)] + r)];
            for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += weight * row[i];
        }
        std::uint32_t* target = &out.at(0, y);
        for (int x = 0; x < width; ++x) {
            const float* s = &sum[std::size_t(x) * 4];
            const float scale = s[0] > 0 ? 1.0f / s[0] : 0.0f;
            const auto channel = [&](float v) { return std::uint32_t(std::clamp(v * scale + 0.5f, 0.0f, 255.0f)); };
            const std::uint32_t alpha = std::uint32_t(std::clamp(s[0] + 0.5f, 0.0f, 255.0f));
            target[x] = alpha << 24 | channel(s[1]) << 16 | channel(s[2]) << 8 | channel(s[3]);
        }
    }
    return out;
}

}  // namespace media_detail
}  // namespace skarvel
