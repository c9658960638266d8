// Writes the small metafiles the picture tests and the scenario collection
// load: the same three pictures as an enhanced metafile (.emf) and as a
// placeable Windows metafile (.wmf). Built and run by make-metafiles.sh; the
// files it writes are committed, so the tests do not need this program.
//
//   shapes: 192 x 96 pixels, a red filled ellipse in the left half and a
//           blue filled rectangle in the right half, on nothing (transparent).
//   bitmap: 96 x 96 pixels, a 2 x 2 bitmap stretched over the whole picture:
//           red, green on top; blue, yellow below.
//   text:   320 x 64 pixels, "ąčęėįšųūž" in black Arial 32 pixels high from
//           (8, 8); in the .wmf as Windows-1257 bytes in a Baltic font.
//
// and scene.wmf, described at scene_wmf().
//
// The .wmf files draw in twips (1440 to the inch) with their own window, so
// they also exercise the mapping from logical units to pixels.
//
// The records are written here, field by field, as the file formats lay
// them out (the EMF header with the reference device's size in
// micrometres, a placeable header before the WMF's own).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Little-endian fields appended to a string.
struct Bytes {
    std::string s;
    Bytes& u8(unsigned v) { s.push_back(char(v & 0xff)); return *this; }
    Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
    Bytes& u32(std::uint32_t v) { return u16(v & 0xffff).u16(v >> 16); }
    Bytes& i16(int v) { return u16(unsigned(v) & 0xffff); }
    Bytes& i32(std::int32_t v) { return u32(std::uint32_t(v)); }
    Bytes& f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Bytes& raw(const std::string& r) { s += r; return *this; }
    Bytes& zeros(std::size_t n) { s.append(n, '\0'); return *this; }
    Bytes& rect(int left, int top, int right, int bottom) { return i32(left).i32(top).i32(right).i32(bottom); }
};

void write(const char* path, const std::string& data) {
    FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
        std::perror(path);
        std::exit(1);
    }
}

std::uint32_t rgb(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }  // a COLORREF

// The 2 x 2 bitmap: its BITMAPINFOHEADER (24 bits, 3780 pixels per metre),
// then the rows bottom-up, each padded to 4 bytes.
std::string tiny_bitmap_header() {
    return Bytes().u32(40).i32(2).i32(2).u16(1).u16(24).u32(0).u32(16).i32(3780).i32(3780).u32(0).u32(0).s;
}
std::string tiny_bitmap_pixels() {
    const unsigned char rows[16] = {
        0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0, 0,  // bottom: blue, yellow (B, G, R)
        0x00, 0x00, 0xff, 0x00, 0xff, 0x00, 0, 0,  // top: red, green
    };
    return std::string(reinterpret_cast<const char*>(rows), 16);
}

// "ąčęėįšųūž" in UTF-16 and in Windows-1257.
const std::uint16_t lithuanian_utf16[] = {0x105, 0x10d, 0x119, 0x117, 0x12f, 0x161, 0x173, 0x16b, 0x17e};
const char lithuanian_1257[] = "\xe0\xe8\xe6\xeb\xe1\xf0\xf8\xfb\xfe";

constexpr unsigned baltic_charset = 186, swiss_family = 0x20, normal_weight = 400, bold_weight = 700;
constexpr std::uint32_t srccopy = 0x00cc0020;

// --- EMF: records are collected, the header made at the end. ---

enum : std::uint32_t {
    emr_eof = 14, emr_settextalign = 22, emr_setbkmode = 18, emr_settextcolor = 24, emr_selectobject = 37,
    emr_createpen = 38, emr_createbrushindirect = 39, emr_ellipse = 42, emr_rectangle = 43,
    emr_stretchdibits = 81, emr_extcreatefontindirectw = 82, emr_exttextoutw = 84,
};

struct Emf {
    int width, height;
    std::string records;
    unsigned count = 0;
    unsigned handles = 1;  // index 0 is reserved

    Emf(int width_px, int height_px) : width(width_px), height(height_px) {}
    void add(std::uint32_t type, const Bytes& body) {
        records += Bytes().u32(type).u32(std::uint32_t(8 + body.s.size())).raw(body.s).s;
        ++count;
    }
    std::uint32_t object() { return handles++; }
    void select(std::uint32_t handle) { add(emr_selectobject, Bytes().u32(handle)); }
    void save(const char* path) {
        add(emr_eof, Bytes().u32(0).u32(16).u32(20));
        // A reference device of exactly 96 pixels per inch: 960 x 480 pixels
        // on 254 x 127 mm. The frame is in hundredths of a millimetre.
        Bytes header;
        header.u32(1).u32(108).rect(0, 0, width - 1, height - 1);
        header.rect(0, 0, width * 2540 / 96, height * 2540 / 96);
        header.u32(0x464D4520).u32(0x10000).u32(std::uint32_t(108 + records.size())).u32(count + 1);
        header.u16(handles).u16(0).u32(0).u32(0).u32(0);  // no description, no palette
        header.i32(960).i32(480).i32(254).i32(127);        // device: pixels, millimetres
        header.u32(0).u32(0).u32(0);                        // no pixel format, no OpenGL
        header.i32(254000).i32(127000);                     // device: micrometres
        write(path, header.s + records);
    }
};

void emf_brush(Emf& emf, std::uint32_t color) {
    const std::uint32_t brush = emf.object();
    emf.add(emr_createbrushindirect, Bytes().u32(brush).u32(0).u32(color).u32(0));
    emf.select(brush);
}

void emf_null_pen(Emf& emf) {
    const std::uint32_t pen = emf.object();
    emf.add(emr_createpen, Bytes().u32(pen).u32(5).i32(0).i32(0).u32(0));  // PS_NULL
    emf.select(pen);
}

void emf_files() {
    {
        Emf emf(192, 96);
        emf_null_pen(emf);
        emf_brush(emf, rgb(255, 0, 0));
        emf.add(emr_ellipse, Bytes().rect(8, 8, 88, 88));
        emf_brush(emf, rgb(0, 0, 255));
        emf.add(emr_rectangle, Bytes().rect(104, 8, 184, 88));
        emf.save("shapes.emf");
    }
    {
        Emf emf(96, 96);
        Bytes b;
        b.rect(0, 0, 95, 95).i32(0).i32(0).i32(0).i32(0).i32(2).i32(2);  // bounds, destination, source
        b.u32(80).u32(40).u32(120).u32(16).u32(0).u32(srccopy).i32(96).i32(96);
        emf.add(emr_stretchdibits, b.raw(tiny_bitmap_header()).raw(tiny_bitmap_pixels()));
        emf.save("bitmap.emf");
    }
    {
        Emf emf(320, 64);
        const std::uint32_t font = emf.object();
        // LOGFONTW: Arial 32 pixels high, Baltic; then the rest of an
        // ENUMLOGFONTEXDV's names and design vector, and a PANOSE of 1s.
        Bytes f;
        f.u32(font).i32(-32).i32(0).i32(0).i32(0).i32(normal_weight);
        f.u8(0).u8(0).u8(0).u8(baltic_charset).u8(0).u8(0).u8(0).u8(swiss_family);
        for (const char c : std::string("Arial")) f.u16(unsigned(c));
        f.zeros(2 * (32 - 5) + 128 + 64 + 24);
        for (int i = 0; i < 10; ++i) f.u8(1);
        f.zeros(2);
        emf.add(emr_extcreatefontindirectw, f);
        emf.select(font);
        emf.add(emr_settextcolor, Bytes().u32(rgb(0, 0, 0)));
        emf.add(emr_setbkmode, Bytes().u32(1));     // TRANSPARENT
        emf.add(emr_settextalign, Bytes().u32(0));  // TA_TOP | TA_LEFT
        Bytes t;
        t.rect(8, 8, 300, 48).u32(1).f32(1.0f).f32(1.0f);  // bounds, GM_COMPATIBLE, scales
        t.i32(8).i32(8).u32(9).u32(76).u32(0).rect(0, 0, -1, -1).u32(96);  // the text's reference and places
        for (const std::uint16_t c : lithuanian_utf16) t.u16(c);
        t.zeros(2);
        for (int i = 0; i < 9; ++i) t.u32(19);  // advances
        emf.add(emr_exttextoutw, t);
        emf.save("text.emf");
    }
}

// --- WMF: a placeable header, the metafile header, the records. ---

enum : unsigned {
    meta_eof = 0x0000, meta_setbkmode = 0x0102, meta_setmapmode = 0x0103, meta_selectobject = 0x012d,
    meta_settextalign = 0x012e, meta_setwindoworg = 0x020b, meta_setwindowext = 0x020c,
    meta_settextcolor = 0x0209, meta_createpenindirect = 0x02fa, meta_createfontindirect = 0x02fb,
    meta_createbrushindirect = 0x02fc, meta_polygon = 0x0324, meta_ellipse = 0x0418, meta_rectangle = 0x041b,
    meta_textout = 0x0521, meta_exttextout = 0x0a32, meta_dibstretchblt = 0x0b41, meta_stretchdib = 0x0f43,
};

constexpr int twips = 15;  // per pixel at 96 dpi

struct Wmf {
    const char* path;
    int width, height;
    std::string records;
    unsigned objects = 0;
    std::uint32_t largest = 20;  // in words; the writer these files came from never said less

    Wmf(const char* file, int width_px, int height_px) : path(file), width(width_px), height(height_px) {
        add(meta_setmapmode, Bytes().u16(8));  // MM_ANISOTROPIC
        add(meta_setwindoworg, Bytes().i16(0).i16(0));
        add(meta_setwindowext, Bytes().i16(height_px * twips).i16(width_px * twips));
    }
    void add(unsigned function, const Bytes& params) {
        const std::uint32_t words = std::uint32_t(3 + (params.s.size() + 1) / 2);
        records += Bytes().u32(words).u16(function).raw(params.s).zeros(params.s.size() % 2).s;
        if (words > largest) largest = words;
    }
    // Adds an object and selects it: handles are given out in order.
    void select_new(unsigned function, const Bytes& params) {
        add(function, params);
        add(meta_selectobject, Bytes().u16(objects++));
    }
    void save() {
        add(meta_eof, Bytes());
        // A placeable header: its box in twips, 1440 twips to the inch.
        Bytes placeable;
        placeable.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(width * 1440 / 96).i16(height * 1440 / 96).u16(1440).u32(0);
        unsigned sum = 0;
        for (std::size_t i = 0; i < placeable.s.size(); i += 2)
            sum ^= unsigned(static_cast<unsigned char>(placeable.s[i])) |
                   unsigned(static_cast<unsigned char>(placeable.s[i + 1])) << 8;
        placeable.u16(sum);
        Bytes header;
        // The size in words counts the placeable header too, as the writer
        // these files first came from counted it.
        const std::uint32_t words = std::uint32_t((placeable.s.size() + 18 + records.size()) / 2);
        header.u16(1).u16(9).u16(0x0300).u32(words).u16(objects).u32(largest).u16(0);
        write(path, placeable.s + header.s + records);
    }
};

// A box in the records' order: bottom, right, top, left.
Bytes box16(int left, int top, int right, int bottom) {
    return Bytes().i16(bottom).i16(right).i16(top).i16(left);
}
Bytes twip_box(int left, int top, int right, int bottom) {
    return box16(left * twips, top * twips, right * twips, bottom * twips);
}

void wmf_null_pen(Wmf& wmf) { wmf.select_new(meta_createpenindirect, Bytes().u16(5).i16(0).i16(0).u32(0)); }

void wmf_brush(Wmf& wmf, std::uint32_t color) {
    wmf.select_new(meta_createbrushindirect, Bytes().u16(0).u32(color).u16(0));
}

// LOGFONT16: Arial, Baltic, `height` logical units high.
Bytes wmf_font(int height, unsigned weight) {
    Bytes f;
    f.i16(height).i16(0).i16(0).i16(0).i16(int(weight));
    f.u8(0).u8(0).u8(0).u8(baltic_charset).u8(0).u8(0).u8(0).u8(swiss_family);
    return f.raw(std::string("Arial", 6));
}

void wmf_files() {
    {
        Wmf wmf("shapes.wmf", 192, 96);
        wmf_null_pen(wmf);
        wmf_brush(wmf, rgb(255, 0, 0));
        wmf.add(meta_ellipse, twip_box(8, 8, 88, 88));
        wmf_brush(wmf, rgb(0, 0, 255));
        wmf.add(meta_rectangle, twip_box(104, 8, 184, 88));
        wmf.save();
    }
    {
        Wmf wmf("bitmap.wmf", 96, 96);
        Bytes b;
        b.u32(srccopy).u16(0).i16(2).i16(2).i16(0).i16(0);  // colours from RGB, source height, width, y, x
        b.i16(96 * twips).i16(96 * twips).i16(0).i16(0);      // destination height, width, y, x
        wmf.add(meta_stretchdib, b.raw(tiny_bitmap_header()).raw(tiny_bitmap_pixels()));
        wmf.save();
    }
    {
        Wmf wmf("text.wmf", 320, 64);
        wmf.select_new(meta_createfontindirect, wmf_font(-32 * twips, normal_weight));
        wmf.add(meta_settextcolor, Bytes().u32(rgb(0, 0, 0)));
        wmf.add(meta_setbkmode, Bytes().u16(1).u16(0));      // TRANSPARENT
        wmf.add(meta_settextalign, Bytes().u16(0).u16(0));   // TA_TOP | TA_LEFT
        const std::string text(lithuanian_1257);
        wmf.add(meta_textout, Bytes().u16(unsigned(text.size())).raw(text).zeros(text.size() % 2).i16(8 * twips).i16(8 * twips));
        wmf.save();
    }
}

// A picture in the manner of a drawing program's export: its window has the
// y axis pointing up (origin at the bottom left), a background, a shape, a
// bitmap blitted with DIBSTRETCHBLT, a polygon and a line of text drawn with
// EXTTEXTOUT. Pixel positions below are from the top left of the picture.
//   480 x 320 pixels; pale yellow background; red ellipse in (20,20)-(140,140);
//   the 2 x 2 bitmap in (160,20)-(280,140); a green triangle (300,140),
//   (360,20), (420,140); "ĄČĘĖĮŠŲŪŽ ąčęėįšųūž" 28 pixels high from (20,200).
void scene_wmf() {
    constexpr int w = 480, h = 320;
    Wmf wmf("scene.wmf", w, h);
    wmf.add(meta_setwindoworg, Bytes().i16(h * twips).i16(0));
    wmf.add(meta_setwindowext, Bytes().i16(-h * twips).i16(w * twips));
    const auto x_at = [](int x) { return x * twips; };
    const auto y_at = [](int y) { return (h - y) * twips; };
    wmf_null_pen(wmf);
    wmf_brush(wmf, rgb(255, 255, 200));
    wmf.add(meta_rectangle, box16(x_at(0), y_at(0), x_at(w), y_at(h)));
    wmf_brush(wmf, rgb(255, 0, 0));
    wmf.add(meta_ellipse, box16(x_at(20), y_at(20), x_at(140), y_at(140)));
    // Height negative: downwards in a window whose y axis points up.
    Bytes blt;
    blt.u32(srccopy).i16(2).i16(2).i16(0).i16(0);                          // source height, width, y, x
    blt.i16(-120 * twips).i16(120 * twips).i16(y_at(20)).i16(x_at(160));  // destination height, width, y, x
    wmf.add(meta_dibstretchblt, blt.raw(tiny_bitmap_header()).raw(tiny_bitmap_pixels()));
    wmf_brush(wmf, rgb(0, 160, 0));
    wmf.add(meta_polygon, Bytes().u16(3).i16(x_at(300)).i16(y_at(140)).i16(x_at(360)).i16(y_at(20)).i16(x_at(420)).i16(y_at(140)));
    wmf.select_new(meta_createfontindirect, wmf_font(-28 * twips, bold_weight));
    wmf.add(meta_settextcolor, Bytes().u32(rgb(0, 0, 128)));
    wmf.add(meta_setbkmode, Bytes().u16(1).u16(0));
    const std::string text = std::string("\xc0\xc8\xc6\xcb\xc1\xd0\xd8\xdb\xde ") + lithuanian_1257;
    Bytes t;
    t.i16(y_at(200)).i16(x_at(20)).u16(unsigned(text.size())).u16(0).raw(text).zeros(text.size() % 2);
    for (std::size_t i = 0; i < text.size(); ++i) t.i16(270);  // advances
    wmf.add(meta_exttextout, t);
    wmf.save();
}

}  // namespace

int main() {
    emf_files();
    wmf_files();
    scene_wmf();
    return 0;
}
