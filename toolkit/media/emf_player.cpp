// What a record not played does: nothing. Palettes, colour management,
// escapes and comments, regions filled or framed, flood fills, PolyDraw,
// masked and alpha blits, raster operations on lines (SetROP2), dashed pens
// (drawn solid), hatched and pattern brushes (drawn solid) and glyph-number
// text are passed over and the rest of the picture still shows.
#include "toolkit/media/emf_player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "catalogue/charset.h"
#include "catalogue/text.h"
#include "toolkit/error.h"
#include "toolkit/media/budget.h"
#include "toolkit/media/emf_raster.h"
#include "toolkit/media/internal.h"

namespace skarvel::media_detail {
namespace {

// Records, by their numbers in the file.
enum Record : std::uint32_t {
    // The 16-bit poly records, 85 to 91, stand in the same order as their 32-bit forms, 2 to 8.
    // poly() turns one into the other by subtraction, so the two runs must stay in step.
    r_polybezier = 2, r_polygon = 3, r_polyline = 4, r_polybezierto = 5, r_polylineto = 6, r_polypolyline = 7,
    r_polypolygon = 8, r_setwindowextex = 9, r_setwindoworgex = 10, r_setviewportextex = 11,
    r_setviewportorgex = 12, r_setpixelv = 15, r_setmapmode = 17, r_setbkmode = 18, r_setpolyfillmode = 19,
    r_settextalign = 22, r_settextcolor = 24, r_setbkcolor = 25, r_offsetcliprgn = 26, r_movetoex = 27,
    r_excludecliprect = 29, r_intersectcliprect = 30, r_scaleviewportextex = 31, r_scalewindowextex = 32,
    r_savedc = 33, r_restoredc = 34, r_setworldtransform = 35, r_modifyworldtransform = 36, r_selectobject = 37,
    r_createpen = 38, r_createbrushindirect = 39, r_deleteobject = 40, r_anglearc = 41, r_ellipse = 42,
    r_rectangle = 43, r_roundrect = 44, r_arc = 45, r_chord = 46, r_pie = 47, r_lineto = 54, r_arcto = 55,
    r_setarcdirection = 57, r_setmiterlimit = 58, r_beginpath = 59, r_endpath = 60, r_closefigure = 61,
    r_fillpath = 62, r_strokeandfillpath = 63, r_strokepath = 64, r_selectclippath = 67, r_abortpath = 68,
    r_extselectcliprgn = 75, r_bitblt = 76, r_stretchblt = 77, r_setdibitstodevice = 80, r_stretchdibits = 81,
    r_extcreatefontindirectw = 82, r_exttextouta = 83, r_exttextoutw = 84, r_polybezier16 = 85,
    r_polygon16 = 86, r_polyline16 = 87, r_polybezierto16 = 88, r_polylineto16 = 89, r_polypolyline16 = 90,
    r_polypolygon16 = 91, r_createdibpatternbrushpt = 94, r_extcreatepen = 95,
};

// Deeper SaveDC calls than this save nothing more (no picture needs them,
// and each saved state costs memory).
constexpr std::size_t max_saved_states = 4096;
// Cut-out clip rectangles kept; more are ignored.
constexpr std::size_t max_excluded = 256;
// Letters taller than this many canvas pixels are drawn this tall.
constexpr double max_text_pixels = 2048;
// text_of() cuts the count to this before reading, so a longer text still shows its beginning.
constexpr std::size_t max_text_chars = 4096;

// Maps one coordinate space to the next. The defaults leave a point where it is.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + e;
        oy = b * x + d * y + f;
    }
};
// `first` applied, then `then`.
Matrix then_apply(const Matrix& first, const Matrix& then) {
    // The order matters: scaling by 2 and then moving by 5 gives x' = 2x + 5, while moving first
    // gives x' = 2x + 10, because the shift of `first` passes through the scale of `then`.
    return {then.a * first.a + then.c * first.b, then.b * first.a + then.d * first.b,
            then.a * first.c + then.c * first.d, then.b * first.c + then.d * first.d,
            then.a * first.e + then.c * first.f + then.e, then.b * first.e + then.d * first.f + then.f};
}

// A colour in the file has red in its lowest byte, a canvas pixel has blue there, so the two
// change places. 0x000000ff (red) becomes 0xffff0000; the top byte of the input is dropped and the
// result is fully opaque.
std::uint32_t argb_of(std::uint32_t colorref) {
    return 0xff000000u | (colorref & 0xff) << 16 | (colorref & 0xff00) | (colorref >> 16 & 0xff);
}

// The defaults are the black stock pen: select() starts its stock pens from them.
struct Pen {
    bool null = false;
    bool cosmetic = true;  // one device pixel wide, whatever the transform
    double width = 0;      // logical units
    std::uint32_t color = 0xff000000u;
    LineCap cap = LineCap::round;
    LineJoin join = LineJoin::round;
};
struct Brush {
    bool null = false;
    std::uint32_t color = 0xffffffffu;
};
// An empty family is drawn as Arial; charset matters to texts stored as bytes, which text_of()
// decodes by it.
struct Font {
    double height = 0;  // logical units; negative: the letters' em height, positive: the cell's
    int weight = 400;
    bool underline = false;
    std::uint8_t charset = 1;
    std::string family;
};
// One slot of the handle table. `kind` says which of the three members counts; records that create
// an object reset the slot first, so nothing of its former content is left.
struct Object {
    enum class Kind : std::uint8_t { none, pen, brush, font } kind = Kind::none;
    Pen pen;
    Brush brush;
    Font font;
};

// What SaveDC keeps and RestoreDC brings back. The matrix made from the mapping fields is held
// outside, in to_canvas_, so update() must follow each change to them.
struct State {
    Pen pen;
    Brush brush;
    Font font;
    std::uint32_t map_mode = 1;
    double window_x = 0, window_y = 0, window_w = 1, window_h = 1;
    double viewport_x = 0, viewport_y = 0, viewport_w = 1, viewport_h = 1;
    Matrix world;
    bool winding = false;
    bool opaque_background = true;
    std::uint32_t background = 0xffffffffu;
    std::uint32_t text_color = 0xff000000u;
    std::uint32_t text_align = 0;
    bool clockwise = false;
    double miter_limit = 10;
    RasterClip clip;
};

// Plays the records in order against one State. Shapes are turned into canvas pixels as they are
// read, then go to the rasterizer at once or, between BeginPath and EndPath, into path_ for a
// later record to use.
class Player {
public:
    // The picture's bytes, the name, the text renderer and the budget are held by view or
    // reference, so they must outlive the player.
    Player(std::string_view emf, const std::string& name, const Canvas& canvas, const EmfPlacement& placement,
           TextRenderer& text, WorkBudget& budget)
        : emf_(emf), name_(name), canvas_(canvas), placement_(placement), text_(text), budget_(budget), raster_(name) {
        // Must come before the reads below: header32() checks nothing itself.
        if (emf.size() < emf_header_size) metafile_damaged(name, "its header ends early");
        // Sixteen bits of handle count bound the table at 65536 slots, whatever the header says.
        const std::uint32_t handles = header32(56) & 0xffff;
        objects_.resize(handles + 1);
        // Width of the reference device in pixels and in millimetres: 1920 pixels over 480 mm make
        // 4 pixels per millimetre. If either is 0 the default of 96 pixels per inch stays.
        const double device_w = header32(72), mm_w = header32(80);
        if (device_w > 0 && mm_w > 0) pixels_per_mm_ = device_w / mm_w;
        state_.clip.include = canvas.bounds();
        state_.font.height = -13;
        // Needed before the first record, since a picture may draw without setting any mapping,
        // and the placement must count even then.
        update();
    }

    void play() {
        walk_emf_records(emf_, name_, [&](std::uint32_t type, const char* record, std::uint32_t) {
            budget_.play_record();
            // Every reader of record fields works from at_ and size_, so both are set before the
            // record is played. The size is read with header32() because u() would check against
            // the size of the record before.
            at_ = static_cast<std::size_t>(record - emf_.data());
            size_ = header32(at_ + 4);
            play_record(type);
        });
    }

private:
    // Fields of the record being played, checked against its size: a
    // record too short for what it says it holds is damaged.
    std::uint32_t u32(std::size_t record, std::size_t offset) const {
        // Two limits: the end of the data in any case, and the end of the record when `record` is
        // the one being played.
        const std::size_t at = record + offset;
        if (at + 4 > emf_.size() || (record == at_ && offset + 4 > size_)) short_record();
        std::uint32_t v;
        std::memcpy(&v, emf_.data() + at, 4);
        return v;  // the program runs on little-endian machines only
    }
    std::uint32_t u(std::size_t offset) const { return u32(at_, offset); }
    // Reads without a check: the caller must know that four bytes are there.
    std::uint32_t header32(std::size_t at) const {
        std::uint32_t v;
        std::memcpy(&v, emf_.data() + at, 4);
        return v;
    }
    std::int32_t s(std::size_t offset) const { return static_cast<std::int32_t>(u(offset)); }
    // A reader of its own for two bytes: u() at the last y of a 16-bit point list would reach past
    // the record's end and report damage.
    std::int16_t s16(std::size_t offset) const {
        if (offset + 2 > size_) short_record();
        std::int16_t v;
        std::memcpy(&v, emf_.data() + at_ + offset, 2);
        return v;
    }
    // Any bit pattern may come out, NaN and infinity too, so callers test with isfinite() before
    // they calculate.
    double real(std::size_t offset) const {
        const std::uint32_t bits = u(offset);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    [[noreturn]] void short_record() const { metafile_damaged(name_, "a record is shorter than its contents"); }
    // The bytes [offset, offset + length) of the record, or an empty view
    // when they do not lie within it.
    std::string_view bytes(std::uint64_t offset, std::uint64_t length) const {
        // The offset is tested first so that size_ - offset cannot wrap below zero. Unlike u(), a
        // range that does not fit is no error here: callers get an empty view and fall back or
        // leave the item out.
        if (offset > size_ || length > size_ - offset) return {};
        return emf_.substr(at_ + offset, length);
    }

    // Logical units to canvas pixels, made again whenever the mapping changes.
    void update() {
        const State& st = state_;
        double sx = 1, sy = 1;
        switch (st.map_mode) {
            // With 4 pixels per millimetre one unit is 0.4 pixels. In modes 2 to 6 y grows
            // upwards, hence the negative sy.
            case 2: sx = pixels_per_mm_ / 10, sy = -sx; break;     // tenths of a millimetre
            case 3: sx = pixels_per_mm_ / 100, sy = -sx; break;    // hundredths of a millimetre
            case 4: sx = pixels_per_mm_ * 0.254, sy = -sx; break;  // hundredths of an inch
            case 5: sx = pixels_per_mm_ * 0.0254, sy = -sx; break; // thousandths of an inch
            // At the default 96 pixels per inch this is 96 / 1440, so 15 units make a pixel.
            case 6: sx = pixels_per_mm_ * 25.4 / 1440, sy = -sx; break;  // twips
            case 7:
            case 8:
                // An extent of 0 counts as 1, which keeps the division defined.
                sx = st.viewport_w / (st.window_w != 0 ? st.window_w : 1);
                sy = st.viewport_h / (st.window_h != 0 ? st.window_h : 1);
                if (st.map_mode == 7) {  // isotropic: the smaller scale both ways
                    // The signs survive so that a flipped axis stays flipped: scales 2 and -3
                    // become 2 and -2.
                    const double m = std::min(std::abs(sx), std::abs(sy));
                    sx = std::copysign(m, sx);
                    sy = std::copysign(m, sy);
                }
                break;
            default: break;
        }
        // The window origin lands on the viewport origin: with window_x 100, sx 2 and viewport_x
        // 10 the shift is -190, and x = 100 gives 200 - 190 = 10.
        const Matrix page{sx, 0, 0, sy, st.viewport_x - st.window_x * sx, st.viewport_y - st.window_y * sy};
        // Moves the frame's corner to the canvas origin, then scales device pixels to canvas
        // pixels.
        const Matrix device{placement_.scale_x, 0, 0, placement_.scale_y, -placement_.frame_left * placement_.scale_x,
                            -placement_.frame_top * placement_.scale_y};
        // World first, then page, then device; another order would scale the shifts wrongly.
        to_canvas_ = then_apply(then_apply(st.world, page), device);
    }

    // The mapping in force now is applied for good: a change of mapping later in a path does not
    // move the points already in it.
    PathPoint point(double x, double y, bool control = false) const {
        PathPoint p;
        to_canvas_.apply(x, y, p.x, p.y);
        p.control = control;
        return p;
    }
    // One device pixel in canvas pixels.
    double device_pixel() const { return std::max(1.0, (placement_.scale_x + placement_.scale_y) / 2); }
    // The square root of the area scale, one figure for pen widths when the axes differ: scales 2
    // and 8 give 4. A turn alone gives 1.
    double logical_scale() const { return std::sqrt(std::abs(to_canvas_.a * to_canvas_.d - to_canvas_.b * to_canvas_.c)); }

    // A shape drawn: filled and outlined as the DC's brush and pen say, or
    // added to the path being built.
    void draw(Shape shape, bool fill, bool outline) {
        // Pen, brush and clip are not looked at while a path is built; the record that later
        // paints the path uses those current then. A whole shape ends the open figure, so a
        // following LineTo starts a new one.
        if (in_path_) {
            for (Figure& f : shape) path_.push_back(std::move(f));
            figure_open_ = false;
            return;
        }
        // The fill goes first so that the outline lies on top of it; the stroke takes the shape
        // over and has to be last.
        if (fill && !state_.brush.null)
            raster_.fill(canvas_, state_.clip, shape, state_.winding, state_.brush.color, budget_);
        if (outline) stroke(std::move(shape), true);
    }
    void stroke(Shape shape, bool on_pixel_centres) {
        const Pen& pen = state_.pen;
        if (pen.null) return;
        Stroke how;
        // A geometric pen of width 5 at a scale of 0.5 is drawn 2.5 pixels wide; cosmetic pens and
        // widths up to 1 get one device pixel.
        how.width = pen.cosmetic || pen.width <= 1 ? device_pixel() : pen.width * logical_scale();
        how.cap = pen.cap;
        how.join = pen.join;
        how.miter_limit = state_.miter_limit;
        // Lines run through the middles of device pixels, as the system draws them.
        if (on_pixel_centres) {
            // Half a device pixel, in canvas pixels: at a scale of 4 the shift is 2. Control
            // points move along with the others, so curves keep their form.
            const double dx = placement_.scale_x / 2, dy = placement_.scale_y / 2;
            for (Figure& f : shape)
                for (PathPoint& p : f.points) p.x += dx, p.y += dy;
        }
        raster_.stroke(canvas_, state_.clip, shape, how, pen.color, budget_);
    }

    // Lines or Béziers from the current position ("...To" records).
    void continue_figure(std::vector<PathPoint> points) {
        // Callers set the current position after this call, not before it: the line starts from
        // the old one.
        if (points.empty()) return;
        if (in_path_) {
            // The current position is put in only at the start of a figure. Further "...To"
            // records extend the same figure, which lets their lines be joined and CloseFigure
            // close them all together.
            if (!figure_open_ || path_.empty()) {
                path_.push_back({{point(cur_x_, cur_y_)}, false});
                figure_open_ = true;
            }
            auto& fp = path_.back().points;
            fp.insert(fp.end(), points.begin(), points.end());
        } else {
            // Outside a path each record is stroked on its own, beginning at the current position.
            Figure f{{point(cur_x_, cur_y_)}, false};
            f.points.insert(f.points.end(), points.begin(), points.end());
            stroke({std::move(f)}, true);
        }
    }

    // Points of a poly record: 32-bit or 16-bit pairs from `offset`.
    std::vector<PathPoint> points_at(std::size_t offset, std::uint64_t count, bool small, bool beziers) const {
        const std::uint64_t each = small ? 4 : 8;
        // Dividing the room left, rather than multiplying the count, cannot overflow. It also
        // comes before reserve(), so a false count cannot ask for a huge allocation.
        if (offset > size_ || count > (size_ - offset) / each) short_record();
        std::vector<PathPoint> out;
        out.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::size_t at = offset + i * each;
            const double x = small ? s16(at) : s(at), y = small ? s16(at + 2) : s(at + 4);
            // In a run of Béziers every point but each third is a control point.
            out.push_back(point(x, y, beziers && i % 3 != 0));
        }
        return out;
    }
    // Reads the last point again in logical units, as the current position is kept in them while
    // points_at() gives canvas pixels. A count of 0 leaves the position alone.
    void last_logical(std::size_t offset, std::uint64_t count, bool small) {
        if (count == 0) return;
        const std::size_t at = offset + (count - 1) * (small ? 4 : 8);
        cur_x_ = small ? s16(at) : s(at);
        cur_y_ = small ? s16(at + 2) : s(at + 4);
    }

    void poly(std::uint32_t type) {
        // Works because the 32-bit forms are all numbered below 85.
        const bool small = type >= r_polybezier16;
        // For example 88, PolyBezierTo16, gives 88 - 85 + 2 = 5, PolyBezierTo, so one switch
        // serves both sizes.
        const std::uint32_t base = small ? type - r_polybezier16 + r_polybezier : type;
        const std::uint64_t count = u(24);
        switch (base) {
            case r_polygon:
            case r_polyline:
            case r_polybezier: {
                Figure f{points_at(28, count, small, base == r_polybezier), base == r_polygon};
                if (in_path_ && !f.points.empty()) last_logical(28, count, small);
                draw({std::move(f)}, base == r_polygon, true);
                break;
            }
            case r_polylineto:
            case r_polybezierto: {
                std::vector<PathPoint> p = points_at(28, count, small, false);
                // The first point of the curve is the current position and not in the list, so the
                // pattern is shifted: points 0 and 1 are controls, point 2 is an end, and so on.
                if (base == r_polybezierto)
                    for (std::size_t i = 0; i < p.size(); ++i) p[i].control = i % 3 != 2;
                // The order counts: the figure starts at the old position, which last_logical()
                // then replaces.
                continue_figure(std::move(p));
                last_logical(28, count, small);
                break;
            }
            case r_polypolyline:
            case r_polypolygon: {
                const std::uint64_t figures = u(24), total = u(28);
                // The table of figure sizes starts at 32: a record of 44 bytes has room for (44 -
                // 32) / 4 = 3 figures. The min() keeps the subtraction from wrapping when the
                // record is shorter than 32 bytes.
                if (figures > (size_ - std::min<std::uint64_t>(size_, 32)) / 4) short_record();
                const std::size_t points_at_offset = 32 + figures * 4;
                std::vector<PathPoint> all = points_at(points_at_offset, total, small, false);
                Shape shape;
                std::uint64_t used = 0;
                for (std::uint64_t i = 0; i < figures; ++i) {
                    // `used` never passes `total`, so the subtraction cannot wrap. With a total of
                    // 7 and sizes 3 and 4 the figures take points 0 to 2 and 3 to 6; a size of 5
                    // in second place would be damage. Points left over are not drawn.
                    const std::uint64_t n = u(32 + i * 4);
                    if (n > total - used) short_record();
                    shape.push_back({{all.begin() + used, all.begin() + used + n}, base == r_polypolygon});
                    used += n;
                }
                draw(std::move(shape), base == r_polypolygon, true);
                break;
            }
            default: break;
        }
    }

    // The box of a rectangle-based record at `offset`, in order.
    void box(std::size_t offset, double& l, double& t, double& r, double& b) const {
        // Afterwards l <= r and t <= b, which the code for arcs and rounded corners needs for
        // radii that are not negative.
        l = s(offset), t = s(offset + 4), r = s(offset + 8), b = s(offset + 12);
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
    }

    // An elliptic arc of the box's ellipse from angle `from` turning `sweep`
    // radians (counter-clockwise as seen when y grows downwards), as cubic
    // Béziers, appended to `points` (its first point too when `with_start`).
    static void arc(std::vector<PathPoint>& points, const Player& p, double l, double t, double r, double b,
                    double from, double sweep, bool with_start) {
        const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
        // One cubic for each quarter turn begun, four at most. The 1e-9 keeps a rounding error
        // from making two pieces of an exact quarter, and a sweep of 0 still gets one.
        const int pieces = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)), 1, 4);
        // k is the length of the control arms relative to the radius: for a quarter turn 4/3 *
        // tan(22.5°), about 0.5523. A negative sweep makes step and k negative too, so the same
        // formulas serve both directions.
        const double step = sweep / pieces, k = 4.0 / 3.0 * std::tan(step / 4);
        // sin is subtracted because y grows downwards: a quarter turn from angle 0, the right end,
        // leads to the top.
        const auto at = [&](double a, double& x, double& y) { x = cx + rx * std::cos(a), y = cy - ry * std::sin(a); };
        double x0, y0;
        at(from, x0, y0);
        if (with_start) points.push_back(p.point(x0, y0));
        for (int i = 0; i < pieces; ++i) {
            const double a0 = from + step * i, a1 = a0 + step;
            double x1, y1;
            at(a0, x0, y0);
            at(a1, x1, y1);
            // The controls lie on the tangents at the two ends. They are worked out in logical
            // units and then mapped, which is exact for Béziers under any linear mapping, so a
            // turned or skewed ellipse comes out right.
            points.push_back(p.point(x0 - k * rx * std::sin(a0), y0 - k * ry * std::cos(a0), true));
            points.push_back(p.point(x1 + k * rx * std::sin(a1), y1 + k * ry * std::cos(a1), true));
            points.push_back(p.point(x1, y1));
        }
    }
    // The angle of the box's ellipse at which the line from its centre to
    // (x, y) meets it.
    static double angle_to(double l, double t, double r, double b, double x, double y) {
        // The lower limit keeps a box with no width or height from dividing by zero.
        const double rx = std::max((r - l) / 2, 1e-9), ry = std::max((b - t) / 2, 1e-9);
        // Dividing by the radii gives the angle that arc() uses, not the one seen on the page. In
        // a box from (0, 0) to (4, 2) the point (4, 0) becomes (1, 1), so 45 degrees, though the
        // line itself rises by about 27.
        return std::atan2(-(y - (t + b) / 2) / ry, (x - (l + r) / 2) / rx);
    }
    // From the start radial to the end radial in the DC's arc direction.
    void arc_angles(double l, double t, double r, double b, std::size_t radials, double& from, double& sweep) const {
        from = angle_to(l, t, r, b, s(radials), s(radials + 4));
        const double to = angle_to(l, t, r, b, s(radials + 8), s(radials + 12));
        // Start and end on the same radial give 0, which becomes a full turn in either direction.
        // From 90 to 0 degrees the difference is -90: kept when clockwise, made 270 when
        // counter-clockwise.
        sweep = to - from;
        if (state_.clockwise) {
            if (sweep >= 0) sweep -= 2 * std::numbers::pi;
        } else if (sweep <= 0) {
            sweep += 2 * std::numbers::pi;
        }
    }

    void shapes(std::uint32_t type) {
        double l, t, r, b;
        box(8, l, t, r, b);
        Figure f;
        f.closed = true;
        switch (type) {
            case r_rectangle:
                f.points = {point(l, t), point(r, t), point(r, b), point(l, b)};
                break;
            case r_ellipse: arc(f.points, *this, l, t, r, b, 0, 2 * std::numbers::pi, true); break;
            case r_roundrect: {
                // The width and height of the ellipse that rounds the corners, cut to the box so
                // that corners cannot overlap: 20 asked for in a box 12 wide gives 12.
                const double w = std::min(std::abs(double(s(24))), r - l), h = std::min(std::abs(double(s(28))), b - t);
                const double pi = std::numbers::pi;
                // Top right, top left, bottom left, bottom right: one way round, so that the line
                // from the end of each arc to the start of the next forms the straight side.
                arc(f.points, *this, r - w, t, r, t + h, 0, pi / 2, true);
                arc(f.points, *this, l, t, l + w, t + h, pi / 2, pi / 2, true);
                arc(f.points, *this, l, b - h, l + w, b, pi, pi / 2, true);
                arc(f.points, *this, r - w, b - h, r, b, 1.5 * pi, pi / 2, true);
                break;
            }
            default: {  // arc, chord, pie
                double from, sweep;
                arc_angles(l, t, r, b, 24, from, sweep);
                // Starting at the centre makes both radii: one leads to the arc's start, the other
                // comes from closing the figure. A chord closes straight across, and an arc stays
                // open and unfilled.
                if (type == r_pie) f.points.push_back(point((l + r) / 2, (t + b) / 2));
                arc(f.points, *this, l, t, r, b, from, sweep, true);
                f.closed = type != r_arc;
                break;
            }
        }
        draw({std::move(f)}, type != r_arc, true);
    }

    void arc_to() {
        double l, t, r, b, from, sweep;
        box(8, l, t, r, b);
        arc_angles(l, t, r, b, 24, from, sweep);
        std::vector<PathPoint> p;
        // The arc's first point is included, so a straight line joins the current position to it.
        arc(p, *this, l, t, r, b, from, sweep, true);
        continue_figure(std::move(p));
        const double cx = (l + r) / 2, cy = (t + b) / 2;
        // The end of the arc in logical units. It is calculated again because the points in `p`
        // are canvas pixels by now and have been moved away.
        cur_x_ = cx + (r - l) / 2 * std::cos(from + sweep);
        cur_y_ = cy - (b - t) / 2 * std::sin(from + sweep);
    }

    void angle_arc() {
        const double cx = s(8), cy = s(12), radius = u(16);
        const double from = real(20) * std::numbers::pi / 180, sweep = real(24) * std::numbers::pi / 180;
        // NaN or infinity would reach the conversion to int in arc(), where the result is
        // undefined.
        if (!std::isfinite(from) || !std::isfinite(sweep)) return;
        std::vector<PathPoint> p;
        arc(p, *this, cx - radius, cy - radius, cx + radius, cy + radius, from,
            std::clamp(sweep, -2 * std::numbers::pi, 2 * std::numbers::pi), true);
        continue_figure(std::move(p));
        cur_x_ = cx + radius * std::cos(from + sweep);
        cur_y_ = cy - radius * std::sin(from + sweep);
    }

    // A rectangle in logical units as the canvas pixels it covers (its
    // bounding box when turned).
    Rect canvas_rect(double l, double t, double r, double b) const {
        // All four corners are mapped, since after a turn or a flip any of them may be the
        // outermost.
        double xs[4], ys[4];
        to_canvas_.apply(l, t, xs[0], ys[0]);
        to_canvas_.apply(r, t, xs[1], ys[1]);
        to_canvas_.apply(l, b, xs[2], ys[2]);
        to_canvas_.apply(r, b, xs[3], ys[3]);
        return pixel_box(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                         *std::max_element(ys, ys + 4));
    }
    Rect pixel_box(double l, double t, double r, double b) const {
        // v == v is false for NaN alone, which becomes 0. The limits keep the rounded values and
        // their differences well within an int.
        const auto clamp = [](double v) { return v == v ? std::clamp(v, -1e6, 1e6) : 0.0; };
        const int x0 = static_cast<int>(std::lround(clamp(l))), y0 = static_cast<int>(std::lround(clamp(t)));
        const int x1 = static_cast<int>(std::lround(clamp(r))), y1 = static_cast<int>(std::lround(clamp(b)));
        return Rect{x0, y0, x1 - x0, y1 - y0};
    }
    // For rectangles given in device pixels, as in clip regions: the world and page mappings do
    // not apply to them, just the frame and the scale.
    Rect device_rect(std::size_t offset) const {
        const double sx = placement_.scale_x, sy = placement_.scale_y;
        return pixel_box((s(offset) - placement_.frame_left) * sx, (s(offset + 4) - placement_.frame_top) * sy,
                         (s(offset + 8) - placement_.frame_left) * sx, (s(offset + 12) - placement_.frame_top) * sy);
    }

    void clip_region() {
        const std::uint32_t data = u(8), mode = u(12);
        RasterClip& clip = state_.clip;
        // Without a region the copy mode opens the whole canvas again; other modes change nothing.
        if (data < 32) {  // no region: the clip is taken away
            if (mode == 5) clip = {canvas_.bounds(), {}};
            return;
        }
        // The region's header starts at 16 and is 32 bytes long, with the count 8 bytes in; the
        // rectangles follow at 48, 16 bytes each. A record of 80 bytes holds two.
        const std::uint64_t count = u(16 + 8);
        if (count > (size_ - std::min<std::size_t>(size_, 48)) / 16) short_record();
        Rect bound;
        // Every mode but "minus" works with the box round all rectangles, so a gap between two of
        // them counts as inside.
        for (std::uint64_t i = 0; i < count; ++i) bound = bound.unite(device_rect(48 + i * 16));
        switch (mode) {
            case 1: clip.include = clip.include.intersect(bound); break;  // and
            case 2: clip.include = clip.include.unite(bound); break;      // or
            case 4:                                                       // minus
                // Subtracted one by one instead of as a box, which would hide the gaps between
                // them too.
                for (std::uint64_t i = 0; i < count && clip.excluded.size() < max_excluded; ++i)
                    clip.excluded.push_back(device_rect(48 + i * 16));
                break;
            case 5: clip = {bound.intersect(canvas_.bounds()), {}}; break;  // copy
            default: break;
        }
    }

    void select(std::uint32_t index) {
        // The top bit marks a stock object, known by number and not held in the table. Numbers not
        // listed leave the state as it is.
        if (index & 0x80000000u) {
            switch (index & 0x7fffffffu) {
                case 0: state_.brush = {false, 0xffffffffu}; break;
                case 1: state_.brush = {false, 0xffc0c0c0u}; break;
                case 2: state_.brush = {false, 0xff808080u}; break;
                case 3: state_.brush = {false, 0xff404040u}; break;
                case 4: state_.brush = {false, 0xff000000u}; break;
                case 5: state_.brush = {true, 0}; break;
                case 6: state_.pen = Pen{}, state_.pen.color = 0xffffffffu; break;
                case 7: state_.pen = Pen{}; break;
                case 8: state_.pen = Pen{}, state_.pen.null = true; break;
                // Fixed-pitch stock fonts become Courier New, the others Arial, all with the
                // height the state starts with.
                case 10: case 11: case 16: state_.font = Font{-13, 400, false, 1, "Courier New"}; break;
                case 12: case 13: case 14: case 17: state_.font = Font{-13, 400, false, 1, "Arial"}; break;
                default: break;
            }
            return;
        }
        // A handle out of range, or an empty slot below, leaves the current object selected. The
        // object is copied, so deleting it later does not change what is in use.
        if (index >= objects_.size()) return;
        const Object& o = objects_[index];
        if (o.kind == Object::Kind::pen) state_.pen = o.pen;
        if (o.kind == Object::Kind::brush) state_.brush = o.brush;
        if (o.kind == Object::Kind::font) state_.font = o.font;
    }
    // Records that create or delete name their handle at offset 8. Null means it lies outside the
    // table, and the record is then passed over.
    Object* slot() {
        const std::uint32_t index = u(8);
        return index < objects_.size() ? &objects_[index] : nullptr;
    }
    // Line style, cap and join each have their own digit: 0x12100 is a geometric pen with a solid
    // line, square caps and mitred joins. Only the null style, 5, is told apart; the rest draw
    // solid.
    static void pen_style(Pen& pen, std::uint32_t style) {
        pen.null = (style & 0xf) == 5;
        switch (style & 0xf00) {
            case 0x100: pen.cap = LineCap::square; break;
            case 0x200: pen.cap = LineCap::flat; break;
            default: pen.cap = LineCap::round; break;
        }
        switch (style & 0xf000) {
            case 0x1000: pen.join = LineJoin::bevel; break;
            case 0x2000: pen.join = LineJoin::miter; break;
            default: pen.join = LineJoin::round; break;
        }
    }

    void create_font() {
        Object* o = slot();
        if (!o) return;
        Font font;
        // The font description starts at 12. Height and weight must be there, or the record is
        // damaged; underline, charset and face fall back to defaults when the record ends before
        // them.
        font.height = s(12);
        font.weight = s(28);
        const std::string_view underline = bytes(12 + 21, 1);
        font.underline = !underline.empty() && underline[0] != 0;
        const std::string_view charset = bytes(12 + 23, 1);
        font.charset = charset.empty() ? 1 : static_cast<std::uint8_t>(charset[0]);
        std::string_view face = bytes(12 + 28, 64);
        // Steps by whole 16-bit letters: the zero high byte of one letter and a zero low byte of
        // the next must not be taken for the end.
        for (std::size_t i = 0; i + 1 < face.size(); i += 2)
            if (face[i] == 0 && face[i + 1] == 0) {
                face = face.substr(0, i);
                break;
            }
        font.family = charset::utf16_to_utf8(face, true);
        *o = {};
        o->kind = Object::Kind::font;
        o->font = std::move(font);
    }

    // The text of an ExtTextOut record as UTF-8: 16-bit letters, or bytes in
    // the font's character set.
    std::string text_of(std::size_t offset, std::uint64_t count, bool wide) const {
        count = std::min<std::uint64_t>(count, max_text_chars);
        // Text that does not fit in the record gives an empty string, not an error, so text_out()
        // can still fill its box.
        const std::string_view raw = bytes(offset, count * (wide ? 2 : 1));
        if (wide) return charset::utf16_to_utf8(raw, true);
        if (state_.font.charset == 0) {  // Western: the bytes are Latin-1 letters
            std::string out;
            // The cast matters where char is signed: the byte 0xE9 must become U+00E9 and not a
            // negative number.
            for (const char c : raw) charset::append_utf8(out, static_cast<unsigned char>(c));
            return out;
        }
        return cp1257_to_utf8(raw);
    }

    void text_out(bool wide) {
        constexpr std::uint32_t eto_opaque = 2, eto_clipped = 4, eto_glyph_index = 0x10;
        const std::uint32_t options = u(52);
        if (options & eto_glyph_index) return;  // glyph numbers of a font we may not have
        // The offset counts from the start of the record, the count is in letters.
        const std::string utf8 = text_of(u(48), u(44), wide);
        const State& st = state_;
        double x = s(36), y = s(40);
        // The text starts at the current position instead of the record's point, and the position
        // moves on at the end.
        if (st.text_align & 1) x = cur_x_, y = cur_y_;  // TA_UPDATECP
        double cx, cy;
        to_canvas_.apply(x, y, cx, cy);
        // Text starting absurdly far off is skipped, along with points that are not finite.
        if (!std::isfinite(cx) || !std::isfinite(cy) || std::abs(cx) > 1e6 || std::abs(cy) > 1e6) return;

        // The fills below write pixels directly, so what they cover must first be cut to the
        // canvas.
        Rect clip = st.clip.include.intersect(canvas_.bounds());
        const Rect box = canvas_rect(s(56), s(60), s(64), s(68));
        // Filled even when there is no text: records are used in this way to paint plain
        // rectangles. It depends on the option alone, not on the background mode.
        if (options & eto_opaque) {
            const Rect fill = box.intersect(clip);
            budget_.touch(std::int64_t(fill.width) * std::max(fill.height, 0));
            for (int py = fill.y; py < fill.bottom(); ++py)
                for (int px = fill.x; px < fill.right(); ++px) canvas_.at(px, py) = st.background;
        }
        // Comes after the fill, as it narrows the clip for the letters and their background.
        if (options & eto_clipped) clip = clip.intersect(box);
        if (utf8.empty() || clip.empty()) return;

        // The font's height in canvas pixels, along the text's up direction.
        const double scale = std::hypot(to_canvas_.c, to_canvas_.d);
        // Height 0 asks for a default: 13 device pixels, not scaled by the logical mapping.
        double pixels = (st.font.height == 0 ? 13 : std::abs(st.font.height)) * (st.font.height == 0 ? device_pixel() : scale);
        if (!std::isfinite(pixels) || pixels < 1) pixels = 1;
        if (pixels > max_text_pixels) {
            // On a canvas 600 high the limit is 4 * 600 + 2048 = 4448 pixels; between 2048 and
            // that the letters are drawn at 2048.
            if (pixels > 4.0 * canvas_.height + max_text_pixels) return;  // none of its letters would show
            pixels = max_text_pixels;
        }
        FontSpec font;
        font.family = st.font.family.empty() ? "Arial" : st.font.family;
        const int px = static_cast<int>(std::lround(pixels));
        // The sign is kept, since it says whether the height is that of the cell or of the
        // letters.
        font.height = st.font.height > 0 ? px : -px;
        font.bold = st.font.weight >= 600;
        font.underline = st.font.underline;
        font.color = Color{st.text_color & 0xffffff};
        const FontMetrics m = text_.metrics(font);
        const int width = text_.text_width(font, utf8);
        budget_.touch(std::int64_t(std::max(width, 0)) * std::max(m.line_height, 1));
        double left = cx, top = cy;
        // Two bits read together: 2 is right, 6 is centre, 0 is left. Text 100 wide and centred on
        // 300 starts at 250.
        switch (st.text_align & 6) {
            case 2: left -= width; break;
            case 6: left -= width / 2.0; break;
            default: break;
        }
        // draw_text() gets the top left corner, so a bottom (8) or baseline (24) reference point
        // is moved up to it.
        switch (st.text_align & 24) {
            case 8: top -= m.ascent + m.descent; break;
            case 24: top -= m.ascent; break;
            default: break;
        }
        const Rect cell = pixel_box(left, top, left + width, top + m.ascent + m.descent);
        // The background mode paints behind the letters' own cell, apart from the box of the
        // opaque option above.
        if (st.opaque_background) {
            const Rect fill = cell.intersect(clip);
            for (int py = fill.y; py < fill.bottom(); ++py)
                for (int qx = fill.x; qx < fill.right(); ++qx) canvas_.at(qx, py) = st.background;
        }
        text_.draw_text(canvas_, clip, cell.x, cell.y, font, utf8);
        if (st.text_align & 1) {
            // Canvas pixels for each logical unit along x, which turns the width back into logical
            // units: 60 pixels at 0.5 move the position by 120.
            const double per = std::hypot(to_canvas_.a, to_canvas_.b);
            if (per > 0) cur_x_ += width / per;
        }
    }

    // A device-independent bitmap of the record drawn into a rectangle of
    // logical units, or a rectangle filled without one.
    void blit(std::uint32_t type) {
        double x, y, w, h, sx, sy, sw, sh;
        std::uint32_t rop = 0xCC0020, bmi_at, bmi_size, bits_at, bits_size;
        bool source_bottom_up = false;
        if (type == r_stretchdibits || type == r_setdibitstodevice) {
            // The offsets of bitmap header and pixels count from the start of the record, as
            // bytes() expects.
            x = s(24), y = s(28), sx = s(32), sy = s(36), sw = s(40), sh = s(44);
            bmi_at = u(48), bmi_size = u(52), bits_at = u(56), bits_size = u(60);
            if (type == r_stretchdibits) {
                rop = u(68), w = s(72), h = s(76);
            } else {
                // SetDIBitsToDevice has no target size of its own: one source pixel for each
                // logical unit, copied as it is.
                w = sw, h = sh;
            }
            source_bottom_up = true;
        } else {  // BitBlt, StretchBlt
            x = s(24), y = s(28), w = s(32), h = s(36), rop = u(40), sx = s(44), sy = s(48);
            bmi_at = u(84), bmi_size = u(88), bits_at = u(92), bits_size = u(96);
            sw = w, sh = h;
            if (type == r_stretchblt) sw = s(100), sh = s(104);
        }
        if (bmi_size == 0) {  // no source: a fill
            Brush brush = state_.brush;
            // Blackness and whiteness bring their own colour; any other operation fills with the
            // current brush.
            if (rop == 0x42) brush = {false, 0xff000000u};
            else if (rop == 0xFF0062) brush = {false, 0xffffffffu};
            else if (rop == 0x550009 || rop == 0xAA0029) return;  // the screen inverted, or left alone
            if (brush.null) return;
            Figure f{{point(x, y), point(x + w, y), point(x + w, y + h), point(x, y + h)}, true};
            raster_.fill(canvas_, state_.clip, {std::move(f)}, false, brush.color, budget_);
            return;
        }
        const std::string_view bmi = bytes(bmi_at, bmi_size), bits = bytes(bits_at, bits_size);
        // Twelve bytes is the smallest bitmap header, and the size fields are read from it next.
        if (bmi.size() < 12 || bits.empty()) return;
        // Its size first, so that a header that lies costs nothing.
        std::uint32_t header;
        std::memcpy(&header, bmi.data(), 4);
        std::int64_t bw, bh;
        // The 12-byte header holds width and height in 16 bits each, the later ones in 32.
        if (header == 12) {
            std::int16_t v[2];
            std::memcpy(v, bmi.data() + 4, 4);
            bw = v[0], bh = v[1];
        } else {
            if (bmi.size() < 16) return;
            std::int32_t v[2];
            std::memcpy(v, bmi.data() + 4, 8);
            bw = v[0], bh = v[1];
        }
        // A bitmap is held whole while it is drawn: one larger than a
        // picture's base budget is left out.
        if (bw <= 0 || bh == 0 || bw * std::abs(bh) > budget_base_pixels) return;
        budget_.touch(bw * std::abs(bh));
        // A negative height means the rows are stored from the top, and then the source y counts
        // from the top as well.
        if (bh < 0) source_bottom_up = false;
        std::string file = "BM";
        // A file header of 14 bytes is put in front, since the decoder takes a whole BMP file:
        // "BM", file size, four zero bytes, offset of the pixels. With a 40-byte bitmap header
        // that offset is 54.
        const std::uint32_t file_size = static_cast<std::uint32_t>(14 + bmi.size() + bits.size());
        const std::uint32_t offset = static_cast<std::uint32_t>(14 + bmi.size());
        file.append(reinterpret_cast<const char*>(&file_size), 4);
        file.append(4, '\0');
        file.append(reinterpret_cast<const char*>(&offset), 4);
        file.append(bmi);
        file.append(bits);
        Pixmap picture;
        try {
            picture = decode_bmp_file(file, name_);
        } catch (const PictureError&) {
            return;  // a damaged bitmap is left out; the rest still shows
        }
        // The source rectangle was measured from the bottom row; now it counts from the top. In a
        // picture 100 high, sy 10 and sh 30 give 100 - 10 - 30 = 60.
        if (source_bottom_up) sy = picture.height - sy - sh;
        draw_bitmap(picture, x, y, w, h, sx, sy, sw, sh, rop);
    }

    void draw_bitmap(const Pixmap& picture, double x, double y, double w, double h, double sx, double sy, double sw,
                     double sh, std::uint32_t rop) {
        double ox, oy, ux, uy, vx, vy;
        to_canvas_.apply(x, y, ox, oy);
        to_canvas_.apply(x + w, y, ux, uy);
        to_canvas_.apply(x, y + h, vx, vy);
        // u and v are now the target's two sides as vectors from its corner, so turned, skewed and
        // mirrored targets need no case of their own.
        ux -= ox, uy -= oy, vx -= ox, vy -= oy;
        const double det = ux * vy - uy * vx;
        // A target flattened to a line has no inverse, and an empty source has nothing to show.
        if (!std::isfinite(det) || std::abs(det) < 1e-9 || sw == 0 || sh == 0) return;
        // One pixel wider on each side to allow for rounding; the test inside the loop decides
        // exactly.
        const Rect area = pixel_box(std::min({ox, ox + ux, ox + vx, ox + ux + vx}) - 1,
                                    std::min({oy, oy + uy, oy + vy, oy + uy + vy}) - 1,
                                    std::max({ox, ox + ux, ox + vx, ox + ux + vx}) + 1,
                                    std::max({oy, oy + uy, oy + vy, oy + uy + vy}) + 1)
                              .intersect(state_.clip.include)
                              .intersect(canvas_.bounds());
        if (area.empty()) return;
        budget_.touch(std::int64_t(area.width) * area.height);
        for (int py = area.y; py < area.bottom(); ++py) {
            for (int px = area.x; px < area.right(); ++px) {
                // For each canvas pixel its centre is traced back: a and b tell how far along the
                // width and height it lies, from 0 to 1. Working backwards leaves no holes when
                // the bitmap is enlarged.
                const double dx = px + 0.5 - ox, dy = py + 0.5 - oy;
                const double a = (dx * vy - dy * vx) / det, b = (ux * dy - uy * dx) / det;
                // The far edge does not belong to the target, so bitmaps laid side by side do not
                // both paint the shared edge.
                if (a < 0 || a >= 1 || b < 0 || b >= 1) continue;
                // The nearest source pixel, without smoothing: sx 0, sw 50 and a 0.25 give column
                // 12. A negative sw or sh reads the source backwards.
                const double fx = std::floor(sx + a * sw), fy = std::floor(sy + b * sh);
                if (fx < 0 || fy < 0 || fx >= picture.width || fy >= picture.height) continue;
                if (excluded(px, py)) continue;
                const std::uint32_t src = picture.at(static_cast<int>(fx), static_cast<int>(fy)) | 0xff000000u;
                std::uint32_t& dst = canvas_.at(px, py);
                dst = raster_op(dst, src, rop);
            }
        }
    }
    bool excluded(int x, int y) const {
        for (const Rect& r : state_.clip.excluded)
            if (r.contains({x, y})) return true;
        return false;
    }
    // The bitmap's pixel combined with what is drawn: a clear pixel counts as
    // white and stays clear where the operation leaves white as it is.
    static std::uint32_t raster_op(std::uint32_t dst, std::uint32_t src, std::uint32_t rop) {
        const bool clear = (dst >> 24) == 0;
        const std::uint32_t d = clear ? 0xffffffffu : dst | 0xff000000u;
        std::uint32_t out;
        switch (rop) {
            case 0x8800C6: out = d & src; break;                      // and
            case 0xEE0086: out = d | src; break;                      // or
            // Exclusive or turns the two full alphas into 0, and the inverted copy does the same,
            // so the alpha is put back.
            case 0x660046: out = (d ^ src) | 0xff000000u; break;      // exclusive or
            case 0x330008: out = ~src | 0xff000000u; break;           // inverted copy
            default: out = src; break;
        }
        // White "and" a clear pixel gives white, so the pixel stays clear and the white surround
        // of a masked picture does not show. A plain copy does paint its white.
        return clear && out == d && rop != 0xCC0020 ? dst : out;
    }

    void play_record(std::uint32_t type) {
        State& st = state_;
        switch (type) {
            case r_polybezier: case r_polygon: case r_polyline: case r_polybezierto: case r_polylineto:
            case r_polypolyline: case r_polypolygon: case r_polybezier16: case r_polygon16: case r_polyline16:
            case r_polybezierto16: case r_polylineto16: case r_polypolyline16: case r_polypolygon16:
                poly(type);
                break;
            case r_setwindowextex: st.window_w = s(8), st.window_h = s(12), update(); break;
            case r_setwindoworgex: st.window_x = s(8), st.window_y = s(12), update(); break;
            case r_setviewportextex: st.viewport_w = s(8), st.viewport_h = s(12), update(); break;
            case r_setviewportorgex: st.viewport_x = s(8), st.viewport_y = s(12), update(); break;
            case r_scaleviewportextex:
            case r_scalewindowextex: {
                const double xn = s(8), xd = s(12), yn = s(16), yd = s(20);
                // A zero divisor leaves both extents as they were.
                if (xd == 0 || yd == 0) break;
                double& w = type == r_scalewindowextex ? st.window_w : st.viewport_w;
                double& h = type == r_scalewindowextex ? st.window_h : st.viewport_h;
                w = w * xn / xd, h = h * yn / yd;
                update();
                break;
            }
            case r_setmapmode: st.map_mode = u(8), update(); break;
            case r_setbkmode: st.opaque_background = u(8) == 2; break;
            case r_setpolyfillmode: st.winding = u(8) == 2; break;
            case r_settextalign: st.text_align = u(8); break;
            case r_settextcolor: st.text_color = argb_of(u(8)); break;
            case r_setbkcolor: st.background = argb_of(u(8)); break;
            case r_setarcdirection: st.clockwise = u(8) == 2; break;
            case r_setmiterlimit: st.miter_limit = u(8); break;
            case r_movetoex:
                cur_x_ = s(8), cur_y_ = s(12);
                // The next "...To" record in a path begins a new figure here.
                figure_open_ = false;
                break;
            case r_lineto:
                // Drawn before the position changes, as the line starts from the old one.
                continue_figure({point(s(8), s(12))});
                cur_x_ = s(8), cur_y_ = s(12);
                break;
            case r_setpixelv: {
                // The pixel is a square of one logical unit: at a scale of 3 it covers 3 by 3
                // canvas pixels, and at a small scale it may round to nothing.
                const Rect r = canvas_rect(s(8), s(12), s(8) + 1, s(12) + 1).intersect(st.clip.include).intersect(canvas_.bounds());
                for (int y = r.y; y < r.bottom(); ++y)
                    for (int x = r.x; x < r.right(); ++x) canvas_.at(x, y) = argb_of(u(16));
                break;
            }
            case r_excludecliprect:
                // Kept in canvas pixels, so later changes of mapping do not move it.
                if (st.clip.excluded.size() < max_excluded) st.clip.excluded.push_back(canvas_rect(s(8), s(12), s(16), s(20)));
                break;
            case r_intersectcliprect:
                st.clip.include = st.clip.include.intersect(canvas_rect(s(8), s(12), s(16), s(20)));
                break;
            case r_offsetcliprgn: break;
            case r_extselectcliprgn: clip_region(); break;
            case r_savedc:
                if (saved_.size() < max_saved_states) saved_.push_back(st);
                break;
            case r_restoredc: {
                const std::int64_t n = s(8);
                const std::int64_t depth = static_cast<std::int64_t>(saved_.size());
                // Negative counts back from the latest, positive names a level from the first.
                // With three states saved, -1 gives 2, the latest, and 1 gives 0, the first.
                // Numbers that fit no saved state, 0 among them, are ignored.
                const std::int64_t keep = n < 0 ? depth + n : n - 1;  // states left saved
                if (keep < 0 || keep >= depth) break;
                // Copied before the resize, which drops this state and those saved after it.
                st = saved_[static_cast<std::size_t>(keep)];
                saved_.resize(static_cast<std::size_t>(keep));
                update();
                break;
            }
            case r_setworldtransform:
            case r_modifyworldtransform: {
                const Matrix m{real(8), real(12), real(16), real(20), real(24), real(28)};
                // One value that is not finite would spoil every point that follows, so the whole
                // record is ignored.
                for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f})
                    if (!std::isfinite(v)) return;
                const std::uint32_t mode = type == r_setworldtransform ? 4 : u(32);
                // Mode 1 resets, 2 applies the new matrix before the present one, 3 applies it
                // after, and 4 replaces it, which is also what SetWorldTransform does.
                if (mode == 1) st.world = Matrix{};
                else if (mode == 2) st.world = then_apply(m, st.world);
                else if (mode == 3) st.world = then_apply(st.world, m);
                else if (mode == 4) st.world = m;
                update();
                break;
            }
            case r_selectobject: select(u(8)); break;
            case r_deleteobject:
                // The state holds copies, so a pen, brush or font in use stays in use.
                if (Object* o = slot()) *o = {};
                break;
            case r_createpen:
                if (Object* o = slot()) {
                    *o = {};
                    o->kind = Object::Kind::pen;
                    pen_style(o->pen, u(12));
                    o->pen.width = s(16);
                    o->pen.cosmetic = o->pen.width <= 1;
                    o->pen.color = argb_of(u(24));
                }
                break;
            case r_extcreatepen:
                if (Object* o = slot()) {
                    *o = {};
                    o->kind = Object::Kind::pen;
                    const std::uint32_t style = u(28);
                    pen_style(o->pen, style);
                    o->pen.cosmetic = (style & 0x10000) == 0;  // PS_GEOMETRIC
                    o->pen.width = u(32);
                    o->pen.color = argb_of(u(40));
                    if (u(36) == 1) o->pen.null = true;  // a hollow brush draws nothing
                }
                break;
            case r_createbrushindirect:
                if (Object* o = slot()) {
                    *o = {};
                    o->kind = Object::Kind::brush;
                    o->brush = {u(12) == 1, argb_of(u(16))};  // BS_NULL; hatches are drawn solid
                }
                break;
            case r_createdibpatternbrushpt:
                if (Object* o = slot()) {  // a pattern: drawn in a middle grey
                    *o = {};
                    o->kind = Object::Kind::brush;
                    o->brush = {false, 0xff808080u};
                }
                break;
            case r_extcreatefontindirectw: create_font(); break;
            case r_ellipse: case r_rectangle: case r_roundrect: case r_arc: case r_chord: case r_pie:
                shapes(type);
                break;
            case r_arcto: arc_to(); break;
            case r_anglearc: angle_arc(); break;
            case r_beginpath:
                // Whatever an earlier path left unused is thrown away.
                in_path_ = true;
                path_.clear();
                figure_open_ = false;
                break;
            // The points stay in path_ for the fill, stroke or clip record that follows; those do
            // nothing while a path is still being built.
            case r_endpath: in_path_ = false; break;
            case r_abortpath:
                in_path_ = false;
                path_.clear();
                break;
            case r_closefigure:
                // The next "...To" record starts a new figure even when there was nothing to
                // close.
                if (in_path_ && figure_open_ && !path_.empty()) path_.back().closed = true;
                figure_open_ = false;
                break;
            case r_fillpath:
            case r_strokeandfillpath:
            case r_strokepath: {
                if (in_path_) break;
                // Painting uses the path up: a second record of the kind finds it empty.
                Shape path = std::move(path_);
                path_.clear();
                if (type != r_strokepath && !st.brush.null) {
                    // A fill needs closed figures, but the stroke must leave open ones open, so a
                    // copy is closed.
                    Shape closed = path;
                    for (Figure& f : closed) f.closed = true;
                    raster_.fill(canvas_, st.clip, closed, st.winding, st.brush.color, budget_);
                }
                // No half-pixel shift here, unlike outlines drawn directly.
                if (type != r_fillpath) stroke(std::move(path), false);
                break;
            }
            case r_selectclippath: {
                if (in_path_) break;
                // Starts inside out, so a path without points leaves l > r and the clip unchanged.
                double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
                for (const Figure& f : path_)
                    for (const PathPoint& p : f.points)
                        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
                path_.clear();
                if (l > r) break;
                // The path clips as its bounding box. Control points count too, so the box may be
                // larger than the curve.
                const Rect bound = pixel_box(l, t, r, b);
                const std::uint32_t mode = u(8);
                if (mode == 5) st.clip = {bound.intersect(canvas_.bounds()), {}};
                else if (mode == 1) st.clip.include = st.clip.include.intersect(bound);
                break;
            }
            case r_bitblt: case r_stretchblt: case r_setdibitstodevice: case r_stretchdibits: blit(type); break;
            case r_exttextouta: text_out(false); break;
            case r_exttextoutw: text_out(true); break;
            default: break;  // not played: see the top of this file
        }
    }

    std::string_view emf_;
    const std::string& name_;
    Canvas canvas_;
    EmfPlacement placement_;
    TextRenderer& text_;
    WorkBudget& budget_;
    Rasterizer raster_;
    double pixels_per_mm_ = 96 / 25.4;
    // Start and size of the record being played, set by play() for the field readers.
    std::size_t at_ = 0;
    std::uint32_t size_ = 0;
    State state_;
    std::vector<State> saved_;
    std::vector<Object> objects_;
    // Logical units to canvas pixels, derived from state_ and placement_ by update().
    Matrix to_canvas_;
    // The current position in logical units, so it follows a change of mapping.
    double cur_x_ = 0, cur_y_ = 0;
    // figure_open_ tells whether a "...To" record may extend the last figure of path_.
    bool in_path_ = false, figure_open_ = false;
    // Figures in canvas pixels, mapped already.
    Shape path_;
};

}  // namespace

// A damaged header or record ends the play through metafile_damaged(), which does not return here;
// records before it have been played by then.
void play_emf(std::string_view emf, const std::string& name, const Canvas& canvas, const EmfPlacement& placement,
              TextRenderer& text, WorkBudget& budget) {
    Player(emf, name, canvas, placement, text, budget).play();
}

}  // namespace skarvel::media_detail
