#include "toolkit/media/shown_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skarvel::media_detail {
namespace {

// One source row averaged along x into `out`: alpha, then red, green and
// blue each weighed by alpha, for every pixel of the smaller row.
template <typename Spans>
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

// Which source pixels make up each pixel of the smaller picture along one
// axis, and how much of each: the part of the pixel's span it covers. Flat,
// because the inner loops walk it for every pixel.
ShownRows::Spans ShownRows::spans(int from, int to) {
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

ShownRows::ShownRows(Size whole, const PictureShown& shown, WorkBudget& budget)
    : ShownRows(whole, kept_size(whole, shown),
                !(shown.top_left.width > 0 && shown.top_left.height > 0) && kept_size(whole, shown) != whole, budget) {}

ShownRows::ShownRows(Size whole, ScaledTo scaled, WorkBudget& budget)
    : ShownRows(whole, scaled.size, scaled.size != whole, budget) {}

ShownRows::ShownRows(Size whole, Size kept, bool scaling, WorkBudget& budget)
    : whole_(whole), budget_(budget), scaling_(scaling), row_(std::size_t(std::max(whole.width, 0))),
      put_(std::size_t(std::max(whole.height, 0))) {
    out_ = Pixmap(kept.width, kept.height);
    rows_needed_ = scaling_ ? whole.height : kept.height;
    // What the rows will cost is known now: a picture over budget fails
    // before any of the work is done.
    const std::int64_t row_work = std::int64_t(rows_needed_) * std::max(whole.width, 0);
    if (row_work > budget_.pixels_left()) budget_.touch(row_work);
    if (scaling_) {
        columns_ = spans(whole.width, kept.width);
        rows_ = spans(whole.height, kept.height);
        awaited_ = rows_.count;
        sum_.assign(std::size_t(kept.width) * 4, 0.0f);
    }
}

void ShownRows::put(int y) {
    if (y < 0 || y >= whole_.height || put_[std::size_t(y)]) return;
    budget_.touch(whole_.width);
    take_row(y, row_.data());
}

void ShownRows::take_row(int y, const std::uint32_t* pixels) {
    put_[std::size_t(y)] = true;
    if (!scaling_) {
        if (y < out_.height) std::memcpy(&out_.at(0, y), pixels, std::size_t(out_.width) * 4);
        return;
    }
    std::vector<float>& averaged = averaged_[y];
    averaged.resize(std::size_t(out_.width) * 4);
    shrink_row(pixels, columns_, averaged);
    // The output rows this row is part of: at most two, since no axis grows.
    int out_y = 0;
    for (int candidate = 0; candidate < 2; ++candidate) {
        // The first output row whose span reaches y.
        const auto it = std::upper_bound(rows_.first.begin(), rows_.first.end(), y);
        out_y = int(it - rows_.first.begin()) - 1 - candidate;
        if (out_y < 0) break;
        const int first = rows_.first[std::size_t(out_y)];
        if (y >= first + rows_.count[std::size_t(out_y)]) continue;
        if (--awaited_[std::size_t(out_y)] == 0) make_row(out_y);
    }
}

// An output row once all its source rows are in: they are summed top-down,
// whichever order they came in, so that the result does not hang on it.
void ShownRows::make_row(int out_y) {
    std::fill(sum_.begin(), sum_.end(), 0.0f);
    const int first = rows_.first[std::size_t(out_y)], count = rows_.count[std::size_t(out_y)];
    for (int r = 0; r < count; ++r) {
        const std::vector<float>& row = averaged_[first + r];
        const float weight = rows_.weights[std::size_t(rows_.weights_at[std::size_t(out_y)] + r)];
        for (std::size_t i = 0; i < sum_.size(); ++i) sum_[i] += weight * row[i];
    }
    std::uint32_t* target = &out_.at(0, out_y);
    for (int x = 0; x < out_.width; ++x) {
        const float* s = &sum_[std::size_t(x) * 4];
        const float scale = s[0] > 0 ? 1.0f / s[0] : 0.0f;
        const auto channel = [&](float v) { return std::uint32_t(std::clamp(v * scale + 0.5f, 0.0f, 255.0f)); };
        const std::uint32_t alpha = std::uint32_t(std::clamp(s[0] + 0.5f, 0.0f, 255.0f));
        target[x] = alpha << 24 | channel(s[1]) << 16 | channel(s[2]) << 8 | channel(s[3]);
    }
    // A source row is kept until the last output row that needs it is made.
    for (int r = 0; r < count; ++r) {
        const int y = first + r;
        const bool needed_below = out_y + 1 < out_.height && rows_.first[std::size_t(out_y) + 1] <= y &&
                                  awaited_[std::size_t(out_y) + 1] > 0;
        const bool needed_above = out_y > 0 && rows_.first[std::size_t(out_y) - 1] + rows_.count[std::size_t(out_y) - 1] > y &&
                                  awaited_[std::size_t(out_y) - 1] > 0;
        if (!needed_below && !needed_above) averaged_.erase(y);
    }
}

std::uint32_t* ShownRows::part_row(int y) {
    if (scaling_ || y < 0 || y >= out_.height) return nullptr;
    put_[std::size_t(y)] = true;
    return &out_.at(0, y);
}

Pixmap ShownRows::finish(std::uint32_t fill) {
    if (scaling_) {
        std::vector<std::uint32_t> filled(std::size_t(whole_.width), fill);
        for (int y = 0; y < whole_.height; ++y)
            if (!put_[std::size_t(y)]) take_row(y, filled.data());
    } else {
        for (int y = 0; y < out_.height; ++y)
            if (!put_[std::size_t(y)]) std::fill_n(&out_.at(0, y), out_.width, fill);
    }
    return std::move(out_);
}

}  // namespace skarvel::media_detail
