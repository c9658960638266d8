// The work one decode or one playback may do, fixed from the size shown
// before it starts and checked as it goes: a few bytes of a file can ask for
// hours of drawing (a picture that claims a huge size, a metafile drawing
// the same huge shape over and over), and the window cannot answer meanwhile.
// Over budget the picture fails like a damaged one, in well under a second.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/geometry.h"
#include "toolkit/media.h"

namespace skarvel::media_detail {

// Every picture may touch this many pixels, whatever is shown; decoding the
// rows of the largest picture the limits accept, 16384 pixels wide, for a
// control some hundred rows high fits in it many times over.
inline constexpr std::int64_t budget_base_pixels = 16'000'000;
// ... and this many for each pixel shown (a picture made smaller to fit is
// given its own pixels besides: for_picture).
inline constexpr std::int64_t budget_pixels_per_shown_pixel = 64;
// A metafile's shapes are charged the pixels they paint, and clip art lays
// shape upon shape across the whole picture: a hundred overlapping layers
// is drawing, not a bomb, so a metafile may touch this many for each pixel
// shown (bench/picture-bombs.sh times it).
inline constexpr std::int64_t metafile_pixels_per_shown_pixel = 128;
// A metafile may play this many records: far beyond any clip art, and a few
// tenths of a second of the slowest records.
inline constexpr std::int64_t budget_records = 100'000;

// An interlaced picture is held whole (as far down as is shown) until its
// last pass: no more than this many pixels of it.
inline constexpr std::int64_t max_held_interlaced_pixels = 16'000'000;

[[noreturn]] void too_complex(const std::string& name, const std::string& why);

class WorkBudget {
public:
    // `shown_pixels`: the pixels kept of the picture (its part, its fitted
    // size or the whole of it).
    WorkBudget(const std::string& name, std::int64_t shown_pixels,
               std::int64_t per_shown_pixel = budget_pixels_per_shown_pixel);
    // The budget for a picture of `whole` size shown as `shown` asks: made
    // smaller to fit, its own pixels are added.
    static WorkBudget for_picture(const std::string& name, Size whole, const PictureShown& shown);

    // Counts `count` pixels touched; over budget, throws PictureError.
    void touch(std::int64_t count) {
        pixels_left_ -= count;
        if (pixels_left_ < 0) over_pixels();
    }
    // Counts one record played; over budget, throws PictureError.
    void play_record() {
        if (--records_left_ < 0) over_records();
    }
    std::int64_t pixels_left() const { return pixels_left_; }
    std::int64_t pixel_budget() const { return pixels_; }

private:
    [[noreturn]] void over_pixels() const;
    [[noreturn]] void over_records() const;

    std::string name_;
    std::int64_t pixels_;
    std::int64_t pixels_left_;
    std::int64_t records_left_ = budget_records;
};

// The size kept of a picture of `whole` size shown as `shown` asks.
Size kept_size(Size whole, const PictureShown& shown);

}  // namespace skarvel::media_detail
