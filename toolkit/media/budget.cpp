#include "toolkit/media/budget.h"

#include <algorithm>

#include "toolkit/error.h"

namespace skarvel::media_detail {

[[noreturn]] void too_complex(const std::string& name, const std::string& why) {
    throw PictureError("Picture in file " + name + " is too complex to draw: " + why);
}

WorkBudget::WorkBudget(const std::string& name, std::int64_t shown_pixels, std::int64_t per_shown_pixel)
    : name_(name),
      pixels_(budget_base_pixels + per_shown_pixel * std::max<std::int64_t>(shown_pixels, 0)),
      pixels_left_(pixels_) {}

WorkBudget WorkBudget::for_picture(const std::string& name, Size whole, const PictureShown& shown) {
    const Size kept = kept_size(whole, shown);
    WorkBudget budget(name, std::int64_t(kept.width) * kept.height);
    // Made smaller to fit, each row of the picture is decoded and averaged
    // in once: work the limits on a picture's size already bound (under a
    // second and a half for the largest, with nothing of its size held), so
    // a picture within them is drawn however much smaller it is shown. The
    // budget is then left for what a file can ask beyond its rows.
    const bool part = shown.top_left.width > 0 && shown.top_left.height > 0;
    if (!part && kept != whole) {
        const std::int64_t rows = std::int64_t(whole.width) * whole.height;
        budget.pixels_ += rows;
        budget.pixels_left_ += rows;
    }
    return budget;
}

void WorkBudget::over_pixels() const {
    too_complex(name_, "drawing it would touch more than " + std::to_string(pixels_ / 1'000'000) +
                           " million pixels for what is shown");
}

void WorkBudget::over_records() const {
    too_complex(name_, "it has more than " + std::to_string(budget_records) + " records to play");
}

Size kept_size(Size whole, const PictureShown& shown) {
    if (shown.top_left.width > 0 && shown.top_left.height > 0)
        return {std::min(whole.width, shown.top_left.width), std::min(whole.height, shown.top_left.height)};
    if (shown.fit.width > 0 && shown.fit.height > 0) return fitted_size(whole, shown.fit);
    return whole;
}

}  // namespace skarvel::media_detail
