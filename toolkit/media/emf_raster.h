// The metafile player's pixels: shapes filled by FreeType's outline
// rasterizer and outlined by its stroker, straight onto a canvas, inside a
// rectangle less the rectangles cut out of it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/geometry.h"
#include "toolkit/pixmap.h"

namespace skarvel::media_detail {

class WorkBudget;

// A point of a figure in canvas pixels; `control` marks the two control
// points of each cubic Bézier segment.
struct PathPoint {
    double x = 0, y = 0;
    bool control = false;
};
struct Figure {
    std::vector<PathPoint> points;
    bool closed = false;
};
using Shape = std::vector<Figure>;

struct RasterClip {
    Rect include;                // in canvas pixels
    std::vector<Rect> excluded;  // cut out of `include`
};

// Line ends and joins, as a pen asks.
enum class LineCap : std::uint8_t { round, square, flat };
enum class LineJoin : std::uint8_t { round, bevel, miter };
struct Stroke {
    double width = 1;  // canvas pixels
    LineCap cap = LineCap::round;
    LineJoin join = LineJoin::round;
    double miter_limit = 10;
};

class Rasterizer {
public:
    // Throws PictureError naming `name` when FreeType cannot be started.
    explicit Rasterizer(const std::string& name);
    ~Rasterizer();
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    // `argb` blended over the canvas (straight alpha) where the shape is.
    // `winding`: the non-zero rule, else even-odd. Each counts its points and
    // the pixels it may touch against `budget` before drawing.
    void fill(const Canvas& canvas, const RasterClip& clip, const Shape& shape, bool winding, std::uint32_t argb,
              WorkBudget& budget);
    void stroke(const Canvas& canvas, const RasterClip& clip, const Shape& shape, const Stroke& pen,
                std::uint32_t argb, WorkBudget& budget);

private:
    struct Library;
    std::unique_ptr<Library> library_;
};

// `argb` over `dst` with coverage `coverage` (0 to 255), straight alpha.
std::uint32_t blend_over(std::uint32_t dst, std::uint32_t argb, std::uint32_t coverage);

}  // namespace skarvel::media_detail
