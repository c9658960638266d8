// Cutting and scaling decoded pictures down to what is shown, for the
// decoders that cannot do it while decoding.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "toolkit/media.h"
#include "toolkit/media/internal.h"
#include "toolkit/media/shown_rows.h"

namespace skarvel {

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
// The rows go through what the streamed decoders use, so that their
// pixels and these are the same.
Pixmap shrink_to(const Pixmap& picture, Size size) {
    const Size whole{picture.width, picture.height};
    WorkBudget unbounded("", std::int64_t(whole.width) * whole.height);
    ShownRows rows(whole, ShownRows::ScaledTo{{std::min(size.width, whole.width), std::min(size.height, whole.height)}},
                   unbounded);
    for (int y = 0; y < whole.height; ++y) {
        std::memcpy(rows.row(), &picture.at(0, y), std::size_t(whole.width) * 4);
        rows.put(y);
    }
    return rows.finish(0);
}

}  // namespace media_detail
}  // namespace skarvel
