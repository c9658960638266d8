// Our own player of enhanced metafiles: their records drawn straight onto a
// canvas of the size shown, shapes through emf_raster.h, text through the
// program's text renderer and bitmaps through its bitmap decoder. Every
// record counts against the work budget, and so does every pixel a record
// may touch.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/media.h"
#include "toolkit/pixmap.h"

namespace skarvel::media_detail {

class WorkBudget;

// Where the metafile's device units land on the canvas: device point
// (frame_left, frame_top) at the canvas's (0, 0), `scale_x` and `scale_y`
// canvas pixels to a device unit.
struct EmfPlacement {
    double frame_left = 0, frame_top = 0;
    double scale_x = 1, scale_y = 1;
};

// Plays `emf` (its records walked and checked already) onto `canvas`.
// Throws PictureError naming `name` when the budget runs out or a record is
// damaged. Records it does not play are passed over.
void play_emf(std::string_view emf, const std::string& name, const Canvas& canvas, const EmfPlacement& placement,
              TextRenderer& text, WorkBudget& budget);

}  // namespace skarvel::media_detail
