// A placeable Windows metafile rewritten as an enhanced metafile, record by
// record, so that it can take the enhanced metafile's road to pixels
// (metafile.cpp): our player reads only enhanced metafiles.
//
// The rewritten metafile draws in the picture's pixels: this file keeps the
// WMF's window (origin and extent, in its logical units) and maps every
// coordinate, size, pen width and font height itself. The window maps onto the whole
// picture, as when the old toolkit played a metafile into a rectangle; the
// metafile's viewport records are ignored for that reason.
//
// 8-bit text is decoded from the character set of the selected font (Baltic
// is Windows-1257; "default" is taken as Windows-1257 too, the code page of
// the machines these collections were made on) and written as UTF-16.
//
// Not drawn: regions (fill, frame, paint, invert and clip regions), flood
// fills, palettes and escapes, the old device-dependent bitmaps of BITBLT and
// STRETCHBLT, and raster operations other than plain copies and fills.
// Those records are skipped; the rest of the picture still shows.
//
// Records are read by hand with every field checked against the record's
// size, so a damaged file fails here with a message, never past its end.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/error.h"
#include "toolkit/media.h"
#include "toolkit/media/internal.h"

namespace skarvel::media_detail {
namespace {

std::uint32_t byte_at(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
std::uint32_t le16(std::string_view b, std::size_t at) { return byte_at(b, at) | byte_at(b, at + 1) << 8; }
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

constexpr std::uint32_t placeable_key = 0x9AC6CDD7;
constexpr std::size_t placeable_size = 22;

// Record functions (the full 16-bit numbers the file stores).
enum Function : std::uint16_t {
    f_eof = 0x0000,
    f_savedc = 0x001E,
    f_setbkcolor = 0x0201,
    f_setbkmode = 0x0102,
    f_setmapmode = 0x0103,
    f_setrop2 = 0x0104,
    f_setpolyfillmode = 0x0106,
    f_setstretchbltmode = 0x0107,
    f_settextcolor = 0x0209,
    f_settextalign = 0x012E,
    f_restoredc = 0x0127,
    f_selectobject = 0x012D,
    f_deleteobject = 0x01F0,
    f_setwindoworg = 0x020B,
    f_setwindowext = 0x020C,
    f_offsetwindoworg = 0x020F,
    f_scalewindowext = 0x0410,
    f_lineto = 0x0213,
    f_moveto = 0x0214,
    f_excludecliprect = 0x0415,
    f_intersectcliprect = 0x0416,
    f_ellipse = 0x0418,
    f_rectangle = 0x041B,
    f_setpixel = 0x041F,
    f_roundrect = 0x061C,
    f_patblt = 0x061D,
    f_arc = 0x0817,
    f_pie = 0x081A,
    f_chord = 0x0830,
    f_textout = 0x0521,
    f_exttextout = 0x0A32,
    f_polygon = 0x0324,
    f_polyline = 0x0325,
    f_polypolygon = 0x0538,
    f_dibbitblt = 0x0940,
    f_dibstretchblt = 0x0B41,
    f_stretchdib = 0x0F43,
    f_setdibtodev = 0x0D33,
    f_createpenindirect = 0x02FA,
    f_createfontindirect = 0x02FB,
    f_createbrushindirect = 0x02FC,
    f_dibcreatepatternbrush = 0x0142,
    f_createpatternbrush = 0x01F9,
    f_createpalette = 0x00F7,
    f_createregion = 0x06FF,
};

constexpr std::uint32_t mm_isotropic = 7;
constexpr std::uint16_t eto_opaque = 0x0002, eto_clipped = 0x0004;
constexpr std::uint32_t rop_patcopy = 0x00F00021, rop_blackness = 0x00000042, rop_whiteness = 0x00FF0062;

// One record's parameters: 16-bit words after the 6-byte record head.
class Params {
public:
    Params(std::string_view words, const std::string& name) : words_(words), name_(name) {}
    std::size_t size() const { return words_.size(); }  // in bytes
    std::uint16_t u16(std::size_t word) const {
        need(word * 2 + 2);
        return static_cast<std::uint16_t>(le16(words_, word * 2));
    }
    std::int16_t s16(std::size_t word) const { return static_cast<std::int16_t>(u16(word)); }
    std::uint32_t u32(std::size_t word) const {
        need(word * 2 + 4);
        return le32(words_, word * 2);
    }
    std::string_view bytes(std::size_t at, std::size_t n) const {
        need(at + n);
        return words_.substr(at, n);
    }
    std::string_view rest(std::size_t at) const {
        need(at);
        return words_.substr(at);
    }

private:
    void need(std::size_t end) const {
        if (end > words_.size()) metafile_damaged(name_, "a record is shorter than its contents");
    }
    std::string_view words_;
    const std::string& name_;
};

// A COLORREF's bytes are red, green, blue and a zero.
std::uint32_t colorref(std::uint32_t v) { return v & 0xffffff; }

struct PointL {
    std::int32_t x = 0, y = 0;
};
struct RectL {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

constexpr std::uint32_t stock_white_brush = 0x80000000, stock_black_brush = 0x80000004,
                        stock_black_pen = 0x80000007, stock_null_pen = 0x80000008;

// One EMF record: its type, its size (filled in by done()), its fields.
class Emr {
public:
    explicit Emr(std::uint32_t type) { u(type).u(0); }
    Emr& u(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xff);
        return *this;
    }
    Emr& i(std::int32_t v) { return u(static_cast<std::uint32_t>(v)); }
    Emr& real(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u(bits);
    }
    Emr& point(PointL p) { return i(p.x).i(p.y); }
    Emr& rect(const RectL& r) { return i(r.left).i(r.top).i(r.right).i(r.bottom); }
    Emr& raw(std::string_view b) {
        bytes_ += b;
        return *this;
    }
    std::string done() {
        bytes_.resize((bytes_.size() + 3) / 4 * 4, '\0');
        const auto size = static_cast<std::uint32_t>(bytes_.size());
        for (int i = 0; i < 4; ++i) bytes_[4 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
        return std::move(bytes_);
    }

private:
    std::string bytes_;
};

// The character set's code page, as iconv names it.
const char* code_page(std::uint8_t charset) {
    switch (charset) {
        case 0: return "CP1252";     // ANSI
        case 1: return "CP1257";     // default: the system's code page
        case 2: return "ISO-8859-1"; // symbol: no symbol face here; show the bytes as Latin-1
        case 77: return "MACINTOSH";
        case 128: return "CP932";
        case 129: return "CP949";
        case 134: return "CP936";
        case 136: return "CP950";
        case 161: return "CP1253";
        case 162: return "CP1254";
        case 163: return "CP1258";
        case 177: return "CP1255";
        case 178: return "CP1256";
        case 186: return "CP1257";
        case 204: return "CP1251";
        case 222: return "CP874";
        case 238: return "CP1250";
        case 255: return "CP775";    // OEM: the Baltic DOS code page
        default: return "CP1257";
    }
}

// Decodes text to UTF-16; a byte the code page lacks becomes U+FFFD.
std::u16string decode_text(std::string_view text, std::uint8_t charset) {
    std::u16string out;
    iconv_t cd = iconv_open("UTF-16LE", code_page(charset));
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-16LE", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char c : text) out.push_back(static_cast<unsigned char>(c));
        return out;
    }
    std::string in(text);
    char* in_at = in.data();
    std::size_t in_left = in.size();
    std::vector<char> buffer(in.size() * 4 + 16);
    while (in_left > 0) {
        char* out_at = buffer.data();
        std::size_t out_left = buffer.size();
        const std::size_t done = iconv(cd, &in_at, &in_left, &out_at, &out_left);
        for (const char* p = buffer.data(); p + 1 < out_at; p += 2)
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8));
        if (done == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            out.push_back(u'\uFFFD');  // not in the code page, or a multi-byte character cut short
            ++in_at;
            --in_left;
        }
    }
    iconv_close(cd);
    return out;
}

struct Mapping {
    double window_x = 0, window_y = 0, extent_x = 1, extent_y = 1;
    bool isotropic = false;
};

enum class Kind : std::uint8_t { free, pen, brush, font, other };

struct Slot {
    Kind kind = Kind::free;
    std::uint8_t charset = 1;
};

struct DcState {
    Mapping mapping;
    std::uint8_t charset;
};

class Converter {
public:
    Converter(std::string_view wmf, const std::string& name) : wmf_(wmf), name_(name) {}

    EmfPicture run() {
        read_headers();
        start_emf();
        std::size_t at = records_at_;
        std::uint32_t count = 0;
        for (;;) {
            if (at + 6 > wmf_.size()) metafile_damaged(name_, "the file ends early");
            const std::uint64_t words = le32(wmf_, at);
            const auto function = static_cast<std::uint16_t>(le16(wmf_, at + 4));
            if (words < 3) metafile_damaged(name_, "record " + std::to_string(count + 1) + " has a wrong size");
            if (words * 2 > wmf_.size() - at) metafile_damaged(name_, "the file ends early");
            if (++count > max_metafile_records) metafile_too_complex(name_);
            if (function == f_eof) break;
            convert(function, Params(wmf_.substr(at + 6, words * 2 - 6), name_));
            if (emf_.size() > max_converted_emf_bytes) metafile_too_complex(name_);
            at += words * 2;
        }
        finish_emf();
        return {std::move(emf_), width_, height_};
    }

private:
    // --- The two headers: the placeable one gives the size. ---

    void read_headers() {
        if (wmf_.size() < placeable_size || le32(wmf_, 0) != placeable_key) {
            // A plain Windows metafile starts with its own header.
            if (wmf_.size() >= 18 && (le16(wmf_, 0) == 1 || le16(wmf_, 0) == 2) && le16(wmf_, 2) == 9)
                throw PictureError("Cannot show the metafile " + name_ +
                                   " (a Windows metafile without a placeable header gives no size)");
            throw PictureError("File " + name_ + " is not a metafile");
        }
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(le16(wmf_, i));
        if (sum != le16(wmf_, 20)) metafile_damaged(name_, "its header's checksum is wrong");
        const auto box = [&](std::size_t i) { return static_cast<std::int16_t>(le16(wmf_, 6 + 2 * i)); };
        const std::int64_t left = box(0), top = box(1), right = box(2), bottom = box(3);
        const std::int64_t inch = le16(wmf_, 14);
        if (inch == 0) metafile_damaged(name_, "its header gives no size");
        const std::int64_t w = (std::abs(right - left) * 96 * 2 + inch) / (2 * inch);
        const std::int64_t h = (std::abs(bottom - top) * 96 * 2 + inch) / (2 * inch);
        check_metafile_size(name_, right > left ? w : 0, bottom > top ? h : 0);
        width_ = static_cast<int>(w);
        height_ = static_cast<int>(h);
        mapping_.window_x = static_cast<double>(left);
        mapping_.window_y = static_cast<double>(top);
        mapping_.extent_x = static_cast<double>(right - left);
        mapping_.extent_y = static_cast<double>(bottom - top);

        const std::size_t header = placeable_size;
        if (wmf_.size() < header + 18) metafile_damaged(name_, "its header ends early");
        const std::uint32_t type = le16(wmf_, header), header_words = le16(wmf_, header + 2);
        if ((type != 1 && type != 2) || header_words != 9) metafile_damaged(name_, "its header is not valid");
        slots_.resize(le16(wmf_, header + 10));
        records_at_ = header + 18;
    }

    // --- Writing the enhanced metafile ---

    void add(const std::string& record) {
        emf_.append(record);
        ++emf_records_;
    }

    void start_emf() {
        const RectL bounds{0, 0, width_, height_};
        const RectL frame{0, 0, width_ * 2540 / 96, height_ * 2540 / 96};
        // A device of 96 pixels per inch, the picture's size.
        // Its size, record count and handle count are filled in by finish_emf().
        add(Emr(emr_header)
                .rect(bounds)
                .rect(frame)
                .u(emf_signature)
                .u(0x10000)
                .u(0)
                .u(0)
                .u(0)
                .u(0)
                .u(0)
                .u(0)
                .i(width_)
                .i(height_)
                .i(std::max(1, static_cast<int>(width_ * 25.4 / 96)))
                .i(std::max(1, static_cast<int>(height_ * 25.4 / 96)))
                .done());
        // What a fresh device context has selected.
        add(Emr(37).u(stock_white_brush).done());
        add(Emr(37).u(stock_black_pen).done());
    }

    void finish_emf() {
        const std::uint32_t eof[5] = {14, 20, 0, 16, 20};
        add(std::string(reinterpret_cast<const char*>(eof), sizeof eof));
        auto put = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) emf_[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
        };
        put(48, static_cast<std::uint32_t>(emf_.size()));
        put(52, emf_records_);
        const std::uint32_t handles = static_cast<std::uint32_t>(slots_.size()) + 1;
        emf_[56] = static_cast<char>(handles & 0xff);
        emf_[57] = static_cast<char>((handles >> 8) & 0xff);
    }

    // --- Coordinates: the window onto the picture ---

    double scale_x() const {
        const double sx = width_ / mapping_.extent_x, sy = height_ / mapping_.extent_y;
        return mapping_.isotropic ? std::copysign(std::min(std::abs(sx), std::abs(sy)), sx) : sx;
    }
    double scale_y() const {
        const double sx = width_ / mapping_.extent_x, sy = height_ / mapping_.extent_y;
        return mapping_.isotropic ? std::copysign(std::min(std::abs(sx), std::abs(sy)), sy) : sy;
    }
    // Far outside the picture is as good as anywhere there; a window scaled
    // to nothing gives no number at all.
    static std::int32_t clamp(double v) {
        return std::isnan(v) ? 0 : static_cast<std::int32_t>(std::clamp(std::round(v), -1e8, 1e8));
    }
    std::int32_t x(double lx) const { return clamp((lx - mapping_.window_x) * scale_x()); }
    std::int32_t y(double ly) const { return clamp((ly - mapping_.window_y) * scale_y()); }
    PointL point(double lx, double ly) const { return PointL{x(lx), y(ly)}; }
    std::int32_t size_x(double v) const { return clamp(v * std::abs(scale_x())); }
    std::int32_t size_y(double v) const { return clamp(v * std::abs(scale_y())); }
    // Both corners mapped; a window with a flipped axis flips them back.
    RectL rect(double l, double t, double r, double b) const {
        const std::int32_t x1 = x(l), x2 = x(r), y1 = y(t), y2 = y(b);
        return RectL{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    }
    // Rectangles in WMF records are stored bottom, right, top, left.
    RectL rect_at(const Params& p, std::size_t word) const {
        return rect(p.s16(word + 3), p.s16(word + 2), p.s16(word + 1), p.s16(word));
    }
    RectL picture_bounds() const { return RectL{0, 0, width_, height_}; }

    std::vector<PointL> points(const Params& p, std::size_t word, std::size_t count) const {
        std::vector<PointL> out;
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) out.push_back(point(p.s16(word + 2 * i), p.s16(word + 2 * i + 1)));
        return out;
    }

    // --- Objects: the WMF's table slot i is the EMF's handle i + 1 ---

    int new_slot(Kind kind) {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].kind == Kind::free) {
                slots_[i].kind = kind;
                return static_cast<int>(i);
            }
        return -1;  // the table is full: the object is not made, as on Windows
    }

    void create_pen(const Params& p) {
        const int slot = new_slot(Kind::pen);
        if (slot < 0) return;
        const std::uint32_t style = p.u16(0);
        const std::int32_t width = p.s16(1) == 0 ? 0 : std::max(1, size_x(p.s16(1)));
        add(Emr(38).i(slot + 1).u(style).i(width).i(0).u(colorref(p.u32(3))).done());
    }

    void create_brush(const Params& p) {
        const int slot = new_slot(Kind::brush);
        if (slot < 0) return;
        add(Emr(39).i(slot + 1).u(p.u16(0)).u(colorref(p.u32(1))).u(p.u16(3)).done());
    }

    // A pattern made of bitmap bits: a DIB is kept; the old 8 x 8 bitmaps,
    // mostly halftone greys, become a solid grey.
    void create_pattern_brush(const Params& p, bool dib) {
        const int slot = new_slot(Kind::brush);
        if (slot < 0) return;
        if (dib && p.u16(0) != 3 /* BS_PATTERN: a device-dependent bitmap follows */) {
            if (const auto bitmap = read_dib(p.rest(4))) {
                add(dib_record(94 /* CREATEDIBPATTERNBRUSHPT */,
                                   {static_cast<std::uint32_t>(slot + 1), p.u16(1)}, *bitmap));
                return;
            }
        }
        add(Emr(39).i(slot + 1).u(0 /* solid */).u(0x808080).u(0).done());
    }

    void create_font(const Params& p) {
        const int slot = new_slot(Kind::font);
        if (slot < 0) return;
        const auto charset = static_cast<std::uint8_t>(p.u16(6) >> 8);
        slots_[slot].charset = charset;
        // The face name: up to 32 bytes, ended by a zero when shorter.
        std::string face;
        const std::string_view name_bytes = p.rest(18);
        for (std::size_t i = 0; i < name_bytes.size() && i < 32 && name_bytes[i] != '\0'; ++i) face += name_bytes[i];
        std::u16string face16 = decode_text(face, charset == 2 ? 0 : charset);
        face16.resize(std::min<std::size_t>(face16.size(), 32 - 1));
        std::vector<std::uint16_t> face_units(face16.begin(), face16.end());
        face_units.resize(32, 0);

        const std::int32_t height = static_cast<std::int32_t>(std::copysign(size_y(std::abs(p.s16(0))), p.s16(0)));
        const std::uint16_t italic_underline = p.u16(5), strike_charset = p.u16(6);
        const std::uint16_t precision = p.u16(7), quality_pitch = p.u16(8);
        // A LOGFONTW: five 32-bit numbers, eight bytes, the face in 32 UTF-16 units.
        const char flags[8] = {static_cast<char>(italic_underline & 0xff), static_cast<char>(italic_underline >> 8),
                               static_cast<char>(strike_charset & 0xff),   static_cast<char>(charset),
                               static_cast<char>(precision & 0xff),        static_cast<char>(precision >> 8),
                               static_cast<char>(quality_pitch & 0xff),    static_cast<char>(quality_pitch >> 8)};
        Emr font(82 /* EXTCREATEFONTINDIRECTW */);
        font.i(slot + 1).i(height).i(size_x(std::abs(p.s16(1)))).i(p.s16(2)).i(p.s16(3)).i(p.s16(4));
        font.raw(std::string_view(flags, 8));
        for (std::uint16_t unit : face_units) font.raw(std::string{static_cast<char>(unit & 0xff), static_cast<char>(unit >> 8)});
        add(font.done());
    }

    void select(std::uint16_t index) {
        if (index >= slots_.size()) return;
        const Slot& slot = slots_[index];
        if (slot.kind == Kind::free || slot.kind == Kind::other) return;
        if (slot.kind == Kind::font) charset_ = slot.charset;
        add(Emr(37).u(index + 1u).done());
    }

    void remove(std::uint16_t index) {
        if (index >= slots_.size() || slots_[index].kind == Kind::free) return;
        if (slots_[index].kind != Kind::other) add(Emr(40).u(index + 1u).done());
        slots_[index] = Slot{};
    }

    // --- Text ---

    void text(std::int16_t lx, std::int16_t ly, std::string_view bytes, std::uint16_t options,
              const RectL& clip, const std::vector<std::int16_t>& dx) {
        std::u16string text = decode_text(bytes, charset_);
        if (text.empty()) return;
        // Advances: the file's own when each byte became one character, else
        // none (the player measures its own letters).
        std::vector<std::uint32_t> advances;
        if (dx.size() == bytes.size() && text.size() == bytes.size())
            for (std::int16_t d : dx) advances.push_back(static_cast<std::uint32_t>(size_x(d)));
        else
            advances.assign(text.size(), 0);
        std::vector<std::uint16_t> units(text.begin(), text.end());
        // EXTTEXTOUTW: bounds, graphics mode, scales, then the text's own
        // part (reference point, length, offsets, options, clip), the
        // letters and the advances.
        constexpr std::uint32_t string_at = 76;
        const std::uint32_t letters = static_cast<std::uint32_t>(units.size());
        const std::uint32_t advances_at = string_at + (letters * 2 + 3) / 4 * 4;
        Emr record(84);
        record.rect(picture_bounds()).u(1).real(1.0f).real(1.0f);
        record.point(point(lx, ly)).u(letters).u(string_at).u(options & (eto_opaque | eto_clipped)).rect(clip);
        record.u(advances_at);
        for (std::uint16_t unit : units) record.raw(std::string{static_cast<char>(unit & 0xff), static_cast<char>(unit >> 8)});
        if (letters % 2) record.raw(std::string(2, '\0'));
        for (std::uint32_t a : advances) record.u(a);
        add(record.done());
    }

    void textout(const Params& p) {
        const std::int16_t length = p.s16(0);
        if (length <= 0) return;
        const std::size_t padded = (static_cast<std::size_t>(length) + 1) / 2;
        const std::string_view bytes = p.bytes(2, static_cast<std::size_t>(length));
        text(p.s16(1 + padded + 1), p.s16(1 + padded), bytes, 0, RectL{0, 0, -1, -1}, {});
    }

    void exttextout(const Params& p) {
        const std::int16_t length = p.s16(2);
        const std::uint16_t options = p.u16(3);
        if (length <= 0) return;
        std::size_t at = 8;  // bytes
        RectL clip{0, 0, -1, -1};
        if (options & (eto_opaque | eto_clipped)) {
            clip = rect(p.s16(4), p.s16(5), p.s16(6), p.s16(7));
            at += 8;
        }
        const std::string_view bytes = p.bytes(at, static_cast<std::size_t>(length));
        at += (static_cast<std::size_t>(length) + 1) / 2 * 2;
        std::vector<std::int16_t> dx;
        if (p.size() >= at + 2 * static_cast<std::size_t>(length))
            for (std::int16_t i = 0; i < length; ++i) dx.push_back(p.s16(at / 2 + i));
        text(p.s16(1), p.s16(0), bytes, options, clip, dx);
    }

    // --- Bitmaps ---

    struct Dib {
        std::string info;     // a 40-byte header and its colour table (or bit masks)
        std::string_view bits;
    };

    // A device-independent bitmap as a WMF stores it, checked; nullopt for
    // one that cannot be drawn (the old 12-byte header, no size).
    std::optional<Dib> read_dib(std::string_view dib) const {
        if (dib.size() < 40) metafile_damaged(name_, "a bitmap ends early");
        const std::uint32_t header = le32(dib, 0);
        if (header < 40) return std::nullopt;
        if (header > dib.size()) metafile_damaged(name_, "a bitmap ends early");
        const std::int64_t w = static_cast<std::int32_t>(le32(dib, 4));
        const std::int64_t h = std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(le32(dib, 8))));
        const std::uint32_t bits = le16(dib, 14), compression = le32(dib, 16), used = le32(dib, 32);
        if (w <= 0 || h <= 0) return std::nullopt;
        if (w > max_picture_side || h > max_picture_side || w * h > max_picture_pixels) metafile_too_complex(name_);
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 0)
            metafile_damaged(name_, "a bitmap has an unknown depth");
        std::uint64_t colors = bits <= 8 && bits > 0 ? (used ? used : 1u << bits) : used;
        if (colors > 256 && bits <= 8) metafile_damaged(name_, "a bitmap's colour table is too large");
        if (colors > 65536) metafile_damaged(name_, "a bitmap's colour table is too large");
        // Bit masks follow a 40-byte header; a longer header holds them.
        const std::uint64_t masks = compression == 3 ? 12 : 0;
        const std::uint64_t table_at = header, table = colors * 4 + (header == 40 ? masks : 0);
        if (table_at + table > dib.size()) metafile_damaged(name_, "a bitmap ends early");
        Dib out;
        out.info.assign(dib.substr(0, 40));
        out.info[0] = 40;
        out.info[1] = out.info[2] = out.info[3] = 0;
        if (header > 40 && masks) out.info.append(dib.substr(40, 12));  // the masks, where a 40-byte header has them
        out.info.append(dib.substr(table_at, table));
        std::string_view pixels = dib.substr(table_at + table);
        if (compression == 0 || compression == 3) {
            const std::uint64_t row = (static_cast<std::uint64_t>(w) * bits + 31) / 32 * 4;
            if (row * h > pixels.size()) metafile_damaged(name_, "a bitmap ends early");
            pixels = pixels.substr(0, row * h);
        }
        out.bits = pixels;
        return out;
    }

    // An EMF record carrying a bitmap: its head, then the 40-byte header and
    // colours, then the bits, each part at a 4-byte boundary. `fields` come
    // after the record head and before the bitmap's offsets, `after` after them.
    static std::string dib_record(std::uint32_t type, const std::vector<std::uint32_t>& fields, const Dib& dib,
                                  const std::vector<std::uint32_t>& after = {}) {
        const std::size_t head = 8 + 4 * fields.size() + 16 + 4 * after.size();
        const std::size_t info_size = (dib.info.size() + 3) / 4 * 4, bits_size = (dib.bits.size() + 3) / 4 * 4;
        std::string rec(head + info_size + bits_size, '\0');
        std::size_t at = 0;
        auto put = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) rec[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
            at += 4;
        };
        put(type);
        put(static_cast<std::uint32_t>(rec.size()));
        for (std::uint32_t f : fields) put(f);
        put(static_cast<std::uint32_t>(head));
        put(static_cast<std::uint32_t>(dib.info.size()));
        put(static_cast<std::uint32_t>(head + info_size));
        put(static_cast<std::uint32_t>(dib.bits.size()));
        for (std::uint32_t f : after) put(f);
        rec.replace(head, dib.info.size(), dib.info);
        rec.replace(head + info_size, dib.bits.size(), dib.bits);
        return rec;
    }

    // Draws a bitmap's source rectangle into a logical destination rectangle.
    void stretch_dib(std::int16_t dx, std::int16_t dy, std::int16_t dw, std::int16_t dh, std::int16_t sx,
                     std::int16_t sy, std::int16_t sw, std::int16_t sh, std::uint32_t usage, std::uint32_t rop,
                     std::string_view dib_bytes) {
        const auto dib = read_dib(dib_bytes);
        if (!dib || usage != 0 /* colours given by palette index: no palette here */) return;
        const RectL to = rect(dx, dy, dx + dw, dy + dh);
        // STRETCHDIBITS: bounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc,
        // the four offsets, then iUsageSrc, dwRop, cxDest, cyDest.
        const std::vector<std::uint32_t> fields = {
            static_cast<std::uint32_t>(to.left), static_cast<std::uint32_t>(to.top),
            static_cast<std::uint32_t>(to.right), static_cast<std::uint32_t>(to.bottom),
            static_cast<std::uint32_t>(to.left), static_cast<std::uint32_t>(to.top),
            static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy),
            static_cast<std::uint32_t>(std::abs(sw)), static_cast<std::uint32_t>(std::abs(sh))};
        add(dib_record(81, fields, *dib,
                           {0, rop, static_cast<std::uint32_t>(to.right - to.left),
                            static_cast<std::uint32_t>(to.bottom - to.top)}));
    }

    // A blit without a source: fills with the brush, black or white.
    void fill_blit(std::int16_t lx, std::int16_t ly, std::int16_t w, std::int16_t h, std::uint32_t rop) {
        std::uint32_t brush = 0;
        if (rop == rop_blackness) brush = stock_black_brush;
        else if (rop == rop_whiteness) brush = stock_white_brush;
        else if (rop != rop_patcopy) return;
        add(Emr(33).done());
        add(Emr(37).u(stock_null_pen).done());
        if (brush) add(Emr(37).u(brush).done());
        add(Emr(43).rect(rect(lx, ly, lx + w, ly + h)).done());
        add(Emr(34).i(-1).done());
    }

    // --- One record ---

    void convert(std::uint16_t function, const Params& p) {
        switch (function) {
            case f_savedc:
                saved_.push_back({mapping_, charset_});
                add(Emr(33).done());
                break;
            case f_restoredc: {
                const std::int16_t which = p.s16(0);
                // Relative (negative) levels; an absolute level counts from the first save.
                const std::size_t pops = which < 0 ? static_cast<std::size_t>(-which)
                                                   : (static_cast<std::size_t>(which) <= saved_.size()
                                                          ? saved_.size() - static_cast<std::size_t>(which) + 1
                                                          : 0);
                if (pops == 0 || pops > saved_.size()) break;
                mapping_ = saved_[saved_.size() - pops].mapping;
                charset_ = saved_[saved_.size() - pops].charset;
                saved_.resize(saved_.size() - pops);
                add(Emr(34).i(-static_cast<std::int32_t>(pops)).done());
                break;
            }
            case f_setbkcolor: add(Emr(25).u(colorref(p.u32(0))).done()); break;
            case f_settextcolor: add(Emr(24).u(colorref(p.u32(0))).done()); break;
            case f_setbkmode: add(Emr(18).u(p.u16(0)).done()); break;
            case f_setrop2: add(Emr(20).u(p.u16(0)).done()); break;
            case f_setpolyfillmode: add(Emr(19).u(p.u16(0)).done()); break;
            case f_setstretchbltmode: add(Emr(21).u(p.u16(0)).done()); break;
            case f_settextalign: add(Emr(22).u(p.u16(0)).done()); break;
            case f_setmapmode: mapping_.isotropic = p.u16(0) == mm_isotropic; break;
            case f_setwindoworg:
                mapping_.window_y = p.s16(0);
                mapping_.window_x = p.s16(1);
                break;
            case f_setwindowext:
                if (p.s16(0) != 0 && p.s16(1) != 0) {
                    mapping_.extent_y = p.s16(0);
                    mapping_.extent_x = p.s16(1);
                }
                break;
            case f_offsetwindoworg:
                mapping_.window_y += p.s16(0);
                mapping_.window_x += p.s16(1);
                break;
            case f_scalewindowext: {
                const std::int16_t y_den = p.s16(0), y_num = p.s16(1), x_den = p.s16(2), x_num = p.s16(3);
                if (y_den && y_num && x_den && x_num) {
                    mapping_.extent_x = mapping_.extent_x * x_num / x_den;
                    mapping_.extent_y = mapping_.extent_y * y_num / y_den;
                }
                break;
            }
            case f_moveto: add(Emr(27).point(point(p.s16(1), p.s16(0))).done()); break;
            case f_lineto: add(Emr(54).point(point(p.s16(1), p.s16(0))).done()); break;
            case f_setpixel: add(Emr(15).point(point(p.s16(3), p.s16(2))).u(colorref(p.u32(0))).done()); break;
            case f_excludecliprect: add(Emr(29).rect(rect_at(p, 0)).done()); break;
            case f_intersectcliprect: add(Emr(30).rect(rect_at(p, 0)).done()); break;
            case f_ellipse: add(Emr(42).rect(rect_at(p, 0)).done()); break;
            case f_rectangle: add(Emr(43).rect(rect_at(p, 0)).done()); break;
            case f_roundrect:
                add(Emr(44).rect(rect_at(p, 2)).i(size_x(p.s16(1))).i(size_y(p.s16(0))).done());
                break;
            case f_arc:
            case f_pie:
            case f_chord: {
                const RectL box = rect_at(p, 4);
                const PointL start = point(p.s16(3), p.s16(2)), end = point(p.s16(1), p.s16(0));
                add(Emr(function == f_arc ? 45 : function == f_pie ? 47 : 46).rect(box).point(start).point(end).done());
                break;
            }
            case f_polygon:
            case f_polyline: {
                const std::size_t count = p.u16(0);
                if (count == 0) break;
                const std::vector<PointL> pts = points(p, 1, count);
                Emr poly(function == f_polygon ? 3 : 4);
                poly.rect(picture_bounds()).u(static_cast<std::uint32_t>(count));
                for (const PointL& pt : pts) poly.point(pt);
                add(poly.done());
                break;
            }
            case f_polypolygon: {
                const std::size_t polys = p.u16(0);
                std::vector<std::uint32_t> counts;
                std::size_t total = 0;
                for (std::size_t i = 0; i < polys; ++i) {
                    counts.push_back(p.u16(1 + i));
                    total += counts.back();
                }
                if (polys == 0 || total == 0) break;
                const std::vector<PointL> pts = points(p, 1 + polys, total);
                Emr poly(8 /* POLYPOLYGON */);
                poly.rect(picture_bounds()).u(static_cast<std::uint32_t>(polys)).u(static_cast<std::uint32_t>(total));
                for (const std::uint32_t n : counts) poly.u(n);
                for (const PointL& pt : pts) poly.point(pt);
                add(poly.done());
                break;
            }
            case f_textout: textout(p); break;
            case f_exttextout: exttextout(p); break;
            case f_createpenindirect: create_pen(p); break;
            case f_createbrushindirect: create_brush(p); break;
            case f_createfontindirect: create_font(p); break;
            case f_dibcreatepatternbrush: create_pattern_brush(p, true); break;
            case f_createpatternbrush: create_pattern_brush(p, false); break;
            case f_createpalette:
            case f_createregion: new_slot(Kind::other); break;
            case f_selectobject: select(p.u16(0)); break;
            case f_deleteobject: remove(p.u16(0)); break;
            case f_patblt: fill_blit(p.s16(5), p.s16(4), p.s16(3), p.s16(2), p.u32(0)); break;
            case f_stretchdib:
                stretch_dib(p.s16(10), p.s16(9), p.s16(8), p.s16(7), p.s16(6), p.s16(5), p.s16(4), p.s16(3),
                            p.u16(2), p.u32(0), p.rest(22));
                break;
            case f_dibstretchblt:
                if (p.size() == 2 * 11)  // no bitmap: rop, source, a reserved word, destination
                    fill_blit(p.s16(10), p.s16(9), p.s16(8), p.s16(7), p.u32(0));
                else
                    stretch_dib(p.s16(9), p.s16(8), p.s16(7), p.s16(6), p.s16(5), p.s16(4), p.s16(3), p.s16(2), 0,
                                p.u32(0), p.rest(20));
                break;
            case f_dibbitblt:
                if (p.size() == 2 * 9)
                    fill_blit(p.s16(8), p.s16(7), p.s16(6), p.s16(5), p.u32(0));
                else
                    stretch_dib(p.s16(7), p.s16(6), p.s16(5), p.s16(4), p.s16(3), p.s16(2), p.s16(5), p.s16(4), 0,
                                p.u32(0), p.rest(16));
                break;
            case f_setdibtodev:
                stretch_dib(p.s16(8), p.s16(7), p.s16(6), p.s16(5), p.s16(4), p.s16(3), p.s16(6), p.s16(5),
                            p.u16(0), 0x00CC0020, p.rest(18));
                break;
            default: break;  // see the list at the top of the file
        }
    }

    std::string_view wmf_;
    const std::string& name_;
    int width_ = 0, height_ = 0;
    std::size_t records_at_ = 0;
    Mapping mapping_;
    std::uint8_t charset_ = 1;
    std::vector<Slot> slots_;
    std::vector<DcState> saved_;
    std::string emf_;
    std::uint32_t emf_records_ = 0;
};

}  // namespace

EmfPicture wmf_to_emf(std::string_view bytes, const std::string& name) {
    if (bytes.empty()) throw PictureError("File " + name + " is empty");
    return Converter(bytes, name).run();
}

}  // namespace skarvel::media_detail
