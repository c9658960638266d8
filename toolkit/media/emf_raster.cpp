#include "toolkit/media/emf_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "toolkit/error.h"
#include "toolkit/media/budget.h"

namespace skarvel::media_detail {

std::uint32_t blend_over(std::uint32_t dst, std::uint32_t argb, std::uint32_t coverage) {
    const std::uint32_t a = ((argb >> 24) * coverage + 127) / 255;
    if (a == 0) return dst;
    if (a == 255) return argb | 0xff000000u;
    const std::uint32_t da = dst >> 24;
    const std::uint32_t out_a = a + da * (255 - a) / 255;
    if (out_a == 0) return 0;
    const auto mix = [&](int shift) {
        const std::uint32_t s = (argb >> shift) & 0xff, d = (dst >> shift) & 0xff;
        return (s * a + d * da * (255 - a) / 255 + out_a / 2) / out_a;
    };
    return out_a << 24 | mix(16) << 16 | mix(8) << 8 | mix(0);
}

namespace {

// FreeType's outlines count their points in a short.
constexpr std::size_t max_outline_points = 32000;
// Coordinates are kept where the rasterizer's 26.6 arithmetic is exact; a
// shape reaching further is drawn as reaching that far.
constexpr double coordinate_limit = 1 << 20;
// A long figure is outlined this many points at a time, so that the
// stroker's outline stays within FreeType's count.
constexpr std::size_t stroke_batch = 1000;

FT_Pos to_26_6(double v) {
    if (!(v == v)) v = 0;  // NaN
    return static_cast<FT_Pos>(std::lround(std::clamp(v, -coordinate_limit, coordinate_limit) * 64));
}

struct Paint {
    const Canvas* canvas;
    const RasterClip* clip;
    std::uint32_t argb;
    std::int64_t painted = 0;  // pixels handed to blend_run
};

void blend_run(const Paint& paint, int y, int x, int end, std::uint32_t coverage) {
    std::uint32_t* row = &paint.canvas->at(0, y);
    // The inside of an opaque shape covers what lies below: most pixels of
    // clip art are these, and are written without a blend each.
    if (coverage == 255 && paint.argb >> 24 == 0xff) {
        std::fill(row + x, row + end, paint.argb);
        return;
    }
    for (; x < end; ++x) row[x] = blend_over(row[x], paint.argb, coverage);
}

void paint_spans(int y, int count, const FT_Span* spans, void* user) {
    Paint& paint = *static_cast<Paint*>(user);
    const Rect& in = paint.clip->include;
    if (y < in.y || y >= in.bottom()) return;
    for (int i = 0; i < count; ++i) {
        int x = std::max<int>(spans[i].x, in.x);
        const int end = std::min<int>(spans[i].x + spans[i].len, in.right());
        if (x >= end) continue;
        paint.painted += end - x;
        if (paint.clip->excluded.empty()) {
            blend_run(paint, y, x, end, spans[i].coverage);
            continue;
        }
        // Pixels under a cut-out rectangle are passed over.
        while (x < end) {
            int next = end;
            bool cut = false;
            for (const Rect& r : paint.clip->excluded) {
                if (y < r.y || y >= r.bottom() || r.right() <= x) continue;
                if (r.x <= x) {
                    cut = true;
                    next = std::min(next, r.right());
                } else {
                    next = std::min(next, r.x);
                }
            }
            if (!cut) blend_run(paint, y, x, next, spans[i].coverage);
            x = std::max(next, x + 1);
        }
    }
}

struct Outline {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
};

// The shape as FreeType's outline. One of more points than an outline holds
// is first made coarser: curves become lines through their control points,
// and points nearer than a growing distance to the last one kept are
// dropped, until it fits (a figure of millions of points on a canvas of a
// few hundred pixels loses nothing that shows).
Outline outline_of(const Shape& shape) {
    std::size_t total = 0;
    for (const Figure& f : shape) total += f.points.size();
    Outline out;
    if (total <= max_outline_points && shape.size() <= max_outline_points) {
        for (const Figure& f : shape) {
            if (f.points.size() < 2) continue;
            for (const PathPoint& p : f.points) {
                out.points.push_back({to_26_6(p.x), to_26_6(p.y)});
                out.tags.push_back(p.control ? FT_CURVE_TAG_CUBIC : FT_CURVE_TAG_ON);
            }
            // A figure may not end half way through a curve.
            while (out.tags.back() != FT_CURVE_TAG_ON) out.tags.back() = FT_CURVE_TAG_ON;
            out.ends.push_back(static_cast<short>(out.points.size() - 1));
        }
        return out;
    }
    for (FT_Pos distance = 16;; distance *= 2) {
        out = {};
        for (const Figure& f : shape) {
            const std::size_t start = out.points.size();
            for (const PathPoint& p : f.points) {
                const FT_Vector v{to_26_6(p.x), to_26_6(p.y)};
                if (out.points.size() > start) {
                    const FT_Vector& last = out.points.back();
                    if (std::abs(last.x - v.x) + std::abs(last.y - v.y) < distance) continue;
                }
                out.points.push_back(v);
                out.tags.push_back(FT_CURVE_TAG_ON);
                if (out.points.size() > max_outline_points) break;
            }
            if (out.points.size() - start < 3 || out.ends.size() >= max_outline_points) {
                out.points.resize(start);
                out.tags.resize(start);
            } else {
                out.ends.push_back(static_cast<short>(out.points.size() - 1));
            }
            if (out.points.size() > max_outline_points) break;
        }
        if (out.points.size() <= max_outline_points) return out;
    }
}

}  // namespace

struct Rasterizer::Library {
    FT_Library ft = nullptr;
    FT_Stroker stroker = nullptr;
    ~Library() {
        if (stroker) FT_Stroker_Done(stroker);
        if (ft) FT_Done_FreeType(ft);
    }

    // Renders `outline` (its points in canvas pixels, 26.6), counting the
    // rows and columns the rasterizer may sweep before and the pixels it
    // paints after: the
    // pixels of one shape are at most those of the canvas, so a budget run
    // out fails within one shape's drawing. Counting the shape's box instead
    // would charge an outline (a pen's stroke, a ring) for the inside it
    // never touches, and refuse clip art that draws each pixel a few times.
    void render(const Canvas& canvas, const RasterClip& clip, FT_Outline& outline, std::uint32_t argb,
                WorkBudget& budget) {
        if (outline.n_points == 0 || canvas.empty()) return;
        const Rect in = clip.include.intersect(canvas.bounds());
        if (in.empty()) return;
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        const std::int64_t left = std::max<std::int64_t>(in.x, box.xMin >> 6),
                           right = std::min<std::int64_t>(in.right(), (box.xMax + 63) >> 6),
                           top = std::max<std::int64_t>(in.y, box.yMin >> 6),
                           bottom = std::min<std::int64_t>(in.bottom(), (box.yMax + 63) >> 6);
        if (left >= right || top >= bottom) return;
        budget.touch((right - left) + (bottom - top));
        RasterClip inside{in, clip.excluded};
        Paint paint{&canvas, &inside, argb};
        FT_Raster_Params params{};
        params.source = &outline;
        params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
        params.gray_spans = paint_spans;
        params.user = &paint;
        params.clip_box = {static_cast<FT_Pos>(left), static_cast<FT_Pos>(top), static_cast<FT_Pos>(right),
                           static_cast<FT_Pos>(bottom)};
        FT_Outline_Render(ft, &outline, &params);  // a shape it cannot draw is left out
        budget.touch(paint.painted);
    }
};

Rasterizer::Rasterizer(const std::string& name) : library_(std::make_unique<Library>()) {
    if (FT_Init_FreeType(&library_->ft) != 0 || FT_Stroker_New(library_->ft, &library_->stroker) != 0)
        throw PictureError("Cannot show the metafile " + name + " (FreeType cannot be started)");
}

Rasterizer::~Rasterizer() = default;

void Rasterizer::fill(const Canvas& canvas, const RasterClip& clip, const Shape& shape, bool winding,
                      std::uint32_t argb, WorkBudget& budget) {
    for (const Figure& f : shape) budget.touch(static_cast<std::int64_t>(f.points.size()));
    Outline o = outline_of(shape);
    if (o.ends.empty()) return;
    FT_Outline outline{};
    outline.n_points = static_cast<short>(o.points.size());
    outline.n_contours = static_cast<short>(o.ends.size());
    outline.points = o.points.data();
    outline.tags = o.tags.data();
    outline.contours = o.ends.data();
    outline.flags = winding ? FT_OUTLINE_NONE : FT_OUTLINE_EVEN_ODD_FILL;
    library_->render(canvas, clip, outline, argb, budget);
}

namespace {

// The part of the segment from (x0, y0) to (x1, y1) inside `box` (Liang and
// Barsky): false when none of it is.
bool clip_segment(double& x0, double& y0, double& x1, double& y1, const Rect& box) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - box.x, box.right() - x0, y0 - box.y, box.bottom() - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
    x0 = x0 + t0 * dx, y0 = y0 + t0 * dy;
    return true;
}

bool inside_clip(const RasterClip& clip, int x, int y) {
    if (x < clip.include.x || y < clip.include.y || x >= clip.include.right() || y >= clip.include.bottom())
        return false;
    for (const Rect& r : clip.excluded)
        if (x >= r.x && y >= r.y && x < r.right() && y < r.bottom()) return false;
    return true;
}

// A pen one pixel wide along straight sides: the pixels each side passes
// through, one per step along its longer axis, as the system draws such a
// pen (without smoothing, the side's last pixel left to the next side). The
// outline rasterizer would spend far longer on a hairline across a large
// picture than on filling the shape it outlines.
void hairline(const Canvas& canvas, const RasterClip& clip, const Figure& f, std::uint32_t argb,
              WorkBudget& budget) {
    const Rect box = clip.include.intersect(canvas.bounds());
    if (box.empty()) return;
    const std::size_t n = f.points.size();
    const std::size_t sides = f.closed ? n : n - 1;
    for (std::size_t i = 0; i < sides; ++i) {
        const PathPoint& a = f.points[i];
        const PathPoint& b = f.points[(i + 1) % n];
        double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
        if (!(x0 == x0 && y0 == y0 && x1 == x1 && y1 == y1)) continue;  // NaN
        const double steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        if (steps < 0.5) continue;
        const double sx = (x1 - x0) / steps, sy = (y1 - y0) / steps;
        // Only the steps inside the picture are walked.
        double cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
        if (!clip_segment(cx0, cy0, cx1, cy1, box)) continue;
        const double first = std::floor(std::max(std::abs(cx0 - x0), std::abs(cy0 - y0)));
        const double last = std::min(steps, std::ceil(std::max(std::abs(cx1 - x0), std::abs(cy1 - y0))));
        if (last <= first) continue;
        budget.touch(static_cast<std::int64_t>(last - first) + 1);
        for (double k = first; k < last; ++k) {
            const int x = static_cast<int>(std::floor(x0 + k * sx)), y = static_cast<int>(std::floor(y0 + k * sy));
            if (!inside_clip(clip, x, y)) continue;
            std::uint32_t& pixel = canvas.at(x, y);
            pixel = blend_over(pixel, argb, 255);
        }
    }
}

// Straight sides only, and not a dot (which the stroker draws as a round
// or square blot).
bool straight(const Figure& f) {
    return f.points.size() != 1 &&
           std::none_of(f.points.begin(), f.points.end(), [](const PathPoint& p) { return p.control; });
}

}  // namespace

void Rasterizer::stroke(const Canvas& canvas, const RasterClip& clip, const Shape& shape, const Stroke& pen,
                        std::uint32_t argb, WorkBudget& budget) {
    if (pen.width <= 1 && std::all_of(shape.begin(), shape.end(), straight)) {
        for (const Figure& f : shape) {
            budget.touch(static_cast<std::int64_t>(f.points.size()));
            if (!f.points.empty()) hairline(canvas, clip, f, argb, budget);
        }
        return;
    }
    FT_Stroker stroker = library_->stroker;
    const double width = std::clamp(pen.width, 1.0, coordinate_limit / 4);
    const FT_Stroker_LineCap cap = pen.cap == LineCap::round    ? FT_STROKER_LINECAP_ROUND
                                   : pen.cap == LineCap::square ? FT_STROKER_LINECAP_SQUARE
                                                                : FT_STROKER_LINECAP_BUTT;
    const FT_Stroker_LineJoin join = pen.join == LineJoin::round   ? FT_STROKER_LINEJOIN_ROUND
                                     : pen.join == LineJoin::bevel ? FT_STROKER_LINEJOIN_BEVEL
                                                                   : FT_STROKER_LINEJOIN_MITER_VARIABLE;
    const double miter = std::clamp(pen.miter_limit, 1.0, 100.0);
    FT_Stroker_Set(stroker, to_26_6(width / 2), cap, join, static_cast<FT_Fixed>(miter * 65536));

    std::size_t batched = 0;
    const auto flush = [&] {
        FT_UInt points = 0, contours = 0;
        if (batched > 0 && FT_Stroker_GetCounts(stroker, &points, &contours) == 0 && points > 0 &&
            points <= max_outline_points && contours <= max_outline_points) {
            // Freed however drawing it ends (the budget may run out).
            struct Owned {
                FT_Library ft;
                FT_Outline outline{};
                ~Owned() { FT_Outline_Done(ft, &outline); }
            } owned{library_->ft};
            if (FT_Outline_New(library_->ft, points, static_cast<FT_Int>(contours), &owned.outline) == 0) {
                FT_Outline& outline = owned.outline;
                outline.n_points = 0;
                outline.n_contours = 0;
                FT_Stroker_Export(stroker, &outline);
                outline.flags &= ~FT_OUTLINE_EVEN_ODD_FILL;  // FreeType frees what it owns
                library_->render(canvas, clip, outline, argb, budget);
            } else {
                owned.outline = {};
            }
        }
        FT_Stroker_Rewind(stroker);
        batched = 0;
    };
    for (const Figure& f : shape) {
        const std::vector<PathPoint>& p = f.points;
        budget.touch(static_cast<std::int64_t>(p.size()));
        if (p.empty()) continue;
        // A figure longer than a batch is outlined in open pieces.
        const bool whole = p.size() <= stroke_batch;
        std::size_t i = 0;
        while (i + 1 < p.size() || (i == 0 && p.size() == 1)) {
            FT_Vector start{to_26_6(p[i].x), to_26_6(p[i].y)};
            FT_Stroker_BeginSubPath(stroker, &start, whole && f.closed ? 0 : 1);
            std::size_t n = 0;
            if (p.size() == 1) {
                FT_Stroker_LineTo(stroker, &start);  // a dot
                i = 1;
            }
            while (i + 1 < p.size() && n < stroke_batch) {
                if (p[i + 1].control && i + 3 < p.size()) {
                    FT_Vector c1{to_26_6(p[i + 1].x), to_26_6(p[i + 1].y)}, c2{to_26_6(p[i + 2].x), to_26_6(p[i + 2].y)},
                        to{to_26_6(p[i + 3].x), to_26_6(p[i + 3].y)};
                    FT_Stroker_CubicTo(stroker, &c1, &c2, &to);
                    i += 3;
                    n += 3;
                } else {
                    FT_Vector to{to_26_6(p[i + 1].x), to_26_6(p[i + 1].y)};
                    FT_Stroker_LineTo(stroker, &to);
                    ++i;
                    ++n;
                }
            }
            FT_Stroker_EndSubPath(stroker);
            batched += n + 1;
            if (batched >= stroke_batch) flush();
        }
        if (!whole && f.closed && p.size() > 1) {  // the closing side of a long figure
            FT_Vector from{to_26_6(p.back().x), to_26_6(p.back().y)}, to{to_26_6(p[0].x), to_26_6(p[0].y)};
            FT_Stroker_BeginSubPath(stroker, &from, 1);
            FT_Stroker_LineTo(stroker, &to);
            FT_Stroker_EndSubPath(stroker);
            batched += 2;
        }
    }
    flush();
}

}  // namespace skarvel::media_detail
