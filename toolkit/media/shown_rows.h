// Where a decoder that reads a picture row by row puts its rows, keeping only
// what is shown: the top-left part a fixed-size control shows, or the
// picture area-averaged into the size it is fitted to, as the rows arrive.
// Nothing of the size of the whole picture is ever held, and each row is
// counted against the decode's work budget.
//
// The pixels are exactly those of the whole picture decoded, then cut
// (crop_top_left) or scaled (shrink_to, which goes through this same class).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "toolkit/geometry.h"
#include "toolkit/media.h"
#include "toolkit/media/budget.h"
#include "toolkit/pixmap.h"

namespace skarvel::media_detail {

class ShownRows {
public:
    ShownRows(Size whole, const PictureShown& shown, WorkBudget& budget);
    // Scaled to a given size, no larger than the whole on either side.
    struct ScaledTo {
        Size size;
    };
    ShownRows(Size whole, ScaledTo scaled, WorkBudget& budget);

    Size whole() const { return whole_; }
    Size kept() const { return {out_.width, out_.height}; }
    // Rows from the top that matter: a decoder that writes rows top-down may
    // stop reading after them.
    int rows_needed() const { return rows_needed_; }
    // Whether the rows are scaled (else the kept part is the picture's own
    // pixels, and a decoder may write it straight through part_row()).
    bool scales() const { return scaling_; }

    // A buffer for one whole row of the picture, 0xAARRGGBB.
    std::uint32_t* row() { return row_.data(); }
    // Takes row `y` of the picture from row(). Rows may come in any order,
    // each once; a row past rows_needed() is counted and dropped.
    void put(int y);
    // Without scaling: row `y`'s kept pixels, to write in place (nullptr when
    // row `y` is not kept). Counts nothing: the decoder counts its work.
    std::uint32_t* part_row(int y);

    // Counts work done besides the rows put.
    void count_work(std::int64_t pixels) { budget_.touch(pixels); }

    // The picture; rows never put are filled with `fill` first.
    Pixmap finish(std::uint32_t fill);

private:
    ShownRows(Size whole, Size kept, bool scaling, WorkBudget& budget);
    void take_row(int y, const std::uint32_t* pixels);
    void make_row(int out_y);

    struct Spans {
        std::vector<int> first, count, weights_at;
        std::vector<float> weights;
    };
    static Spans spans(int from, int to);

    Size whole_;
    WorkBudget& budget_;
    Pixmap out_;
    bool scaling_ = false;
    int rows_needed_ = 0;
    std::vector<std::uint32_t> row_;
    std::vector<bool> put_;
    // Scaling: the spans, each source row averaged along x while an output
    // row still needs it, and how many source rows each output row awaits.
    Spans columns_, rows_;
    std::map<int, std::vector<float>> averaged_;
    std::vector<int> awaited_;
    std::vector<float> sum_;
};

}  // namespace skarvel::media_detail
