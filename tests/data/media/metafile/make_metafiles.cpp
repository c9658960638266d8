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
#include <uemf.h>
#include <uwmf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// --- EMF: records are collected in a string, the header fixed up at the end. ---

struct Emf {
    std::string bytes;
    unsigned records = 0;
    unsigned handles = 1;  // index 0 is reserved

    Emf(int width_px, int height_px) {
        // A reference device of exactly 96 pixels per inch: 960 x 480 pixels
        // on 254 x 127 mm. The frame is in hundredths of a millimetre.
        U_RECTL bounds{0, 0, width_px - 1, height_px - 1};
        U_RECTL frame{0, 0, width_px * 2540 / 96, height_px * 2540 / 96};
        add(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(960, 480), sizel_set(254, 127), 0));
    }
    void add(char* record) {
        if (!record) { std::fprintf(stderr, "libuemf refused a record (line %d)\n", __LINE__); std::exit(1); }
        const auto size = reinterpret_cast<U_EMR*>(record)->nSize;
        bytes.append(record, size);
        ++records;
        std::free(record);
    }
    uint32_t object() { return handles++; }
    void save(const char* path) {
        // libuemf's end record wants its own writer; the record is five words.
        const uint32_t eof[5] = {U_EMR_EOF, 20, 0, 16, 20};
        bytes.append(reinterpret_cast<const char*>(eof), sizeof eof);
        ++records;
        auto* header = reinterpret_cast<U_EMRHEADER*>(bytes.data());
        header->nBytes = static_cast<uint32_t>(bytes.size());
        header->nRecords = records;
        header->nHandles = static_cast<uint16_t>(handles);
        write(path, bytes);
    }
    static void write(const char* path, const std::string& data) {
        FILE* f = std::fopen(path, "wb");
        if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
            std::perror(path);
            std::exit(1);
        }
    }
};

void emf_brush(Emf& emf, U_COLORREF color) {
    const uint32_t brush = emf.object();
    emf.add(U_EMRCREATEBRUSHINDIRECT_set(brush, logbrush_set(U_BS_SOLID, color, 0)));
    emf.add(U_EMRSELECTOBJECT_set(brush));
}

void emf_null_pen(Emf& emf) {
    const uint32_t pen = emf.object();
    emf.add(U_EMRCREATEPEN_set(pen, logpen_set(U_PS_NULL, point32_set(0, 0), U_RGB(0, 0, 0))));
    emf.add(U_EMRSELECTOBJECT_set(pen));
}

// The 2 x 2 bitmap: 24 bits, rows bottom-up, each padded to 4 bytes.
struct TinyBitmap {
    U_BITMAPINFO* info;
    std::vector<char> pixels;
    TinyBitmap() {
        info = bitmapinfo_set(bitmapinfoheader_set(2, 2, 1, 24, U_BI_RGB, 16, 3780, 3780, 0, 0), nullptr);
        const unsigned char rows[16] = {
            0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0, 0,  // bottom: blue, yellow (B, G, R)
            0x00, 0x00, 0xff, 0x00, 0xff, 0x00, 0, 0,  // top: red, green
        };
        pixels.assign(rows, rows + 16);
    }
    ~TinyBitmap() { std::free(info); }
};

const char* const lithuanian_utf8 = "ąčęėįšųūž";
// The same letters in Windows-1257.
const char lithuanian_1257[] = "\xe0\xe8\xe6\xeb\xe1\xf0\xf8\xfb\xfe";

U_LOGFONT arial(int height, uint8_t charset) {
    uint16_t* face = U_Utf8ToUtf16le("Arial", 0, nullptr);
    U_LOGFONT font = logfont_set(-height, 0, 0, 0, U_FW_NORMAL, 0, 0, 0, charset, U_OUT_DEFAULT_PRECIS,
                                 U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH | U_FF_SWISS, face);
    std::free(face);
    return font;
}

void emf_files() {
    {
        Emf emf(192, 96);
        emf_null_pen(emf);
        emf_brush(emf, U_RGB(255, 0, 0));
        emf.add(U_EMRELLIPSE_set(U_RECTL{8, 8, 88, 88}));
        emf_brush(emf, U_RGB(0, 0, 255));
        emf.add(U_EMRRECTANGLE_set(U_RECTL{104, 8, 184, 88}));
        emf.save("shapes.emf");
    }
    {
        Emf emf(96, 96);
        TinyBitmap bm;
        emf.add(U_EMRSTRETCHDIBITS_set(U_RECTL{0, 0, 95, 95}, point32_set(0, 0), point32_set(96, 96),
                                       point32_set(0, 0), point32_set(2, 2), U_DIB_RGB_COLORS, U_SRCCOPY,
                                       bm.info, 16, bm.pixels.data()));
        emf.save("bitmap.emf");
    }
    {
        Emf emf(320, 64);
        const uint32_t font = emf.object();
        U_LOGFONT_PANOSE elfw = logfont_panose_set(arial(32, U_BALTIC_CHARSET), nullptr, nullptr, 0, U_PAN_ALL1);
        emf.add(U_EMREXTCREATEFONTINDIRECTW_set(font, nullptr, reinterpret_cast<const char*>(&elfw)));
        emf.add(U_EMRSELECTOBJECT_set(font));
        emf.add(U_EMRSETTEXTCOLOR_set(U_RGB(0, 0, 0)));
        emf.add(U_EMRSETBKMODE_set(U_TRANSPARENT));
        emf.add(U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT));
        size_t units = 0;
        uint16_t* text = U_Utf8ToUtf16le(lithuanian_utf8, 0, &units);
        uint32_t* dx = dx_set(-32, U_FW_NORMAL, static_cast<uint32_t>(units));
        char* emrtext = emrtext_set(point32_set(8, 8), static_cast<U_NUM_STR>(units), 2, text, U_ETO_NONE,
                                    U_RECTL{0, 0, -1, -1}, dx);
        emf.add(U_EMREXTTEXTOUTW_set(U_RECTL{8, 8, 300, 48}, U_GM_COMPATIBLE, 1.0f, 1.0f,
                                     reinterpret_cast<PU_EMRTEXT>(emrtext)));
        std::free(emrtext);
        std::free(dx);
        std::free(text);
        emf.save("text.emf");
    }
}

// --- WMF, through libuemf's own writer. ---

constexpr int twips = 15;  // per pixel at 96 dpi

struct Wmf {
    WMFTRACK* track = nullptr;
    WMFHANDLES* handles = nullptr;
    Wmf(const char* path, int width_px, int height_px) {
        if (wmf_start(path, 4096, 4096, &track) || wmf_htable_create(32, 32, &handles)) {
            std::perror(path);
            std::exit(1);
        }
        // A placeable header: its box in twips, 1440 twips to the inch.
        U_PAIRF* inches = U_PAIRF_set(width_px / 96.0f, height_px / 96.0f);
        wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(inches, 1440)), track, 1);
        std::free(inches);
        add(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
        add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
        add(U_WMRSETWINDOWEXT_set(point16_set(width_px * twips, height_px * twips)));
    }
    void add(char* record) {
        if (!record || wmf_append(reinterpret_cast<U_METARECORD*>(record), track, 1)) {
            std::fprintf(stderr, "libuemf refused a record (line %d)\n", __LINE__);
            std::exit(1);
        }
    }
    // Adds an object made by `create` (which sets its handle) and selects it.
    template <class Create>
    void select_new(Create create) {
        uint32_t handle = 0;
        add(create(&handle));
        add(wselectobject_set(handle, handles));
    }
    void save() {
        add(U_WMREOF_set());
        // Fills in the header's sizes and writes the file.
        if (wmf_finish(track)) std::exit(1);
        wmf_htable_free(&handles);
        wmf_free(&track);
    }
};

U_RECT16 twip_rect(int left, int top, int right, int bottom) {
    return U_RECT16_set(point16_set(left * twips, top * twips), point16_set(right * twips, bottom * twips));
}

void wmf_brush(Wmf& wmf, U_COLORREF color) {
    wmf.select_new([&](uint32_t* h) { return wcreatebrushindirect_set(h, wmf.handles, U_WLOGBRUSH_set(U_BS_SOLID, color, 0)); });
}

void wmf_files() {
    {
        Wmf wmf("shapes.wmf", 192, 96);
        wmf.select_new([&](uint32_t* h) { return wcreatepenindirect_set(h, wmf.handles, U_PEN_set(U_PS_NULL, 0, U_RGB(0, 0, 0))); });
        wmf_brush(wmf, U_RGB(255, 0, 0));
        wmf.add(U_WMRELLIPSE_set(twip_rect(8, 8, 88, 88)));
        wmf_brush(wmf, U_RGB(0, 0, 255));
        wmf.add(U_WMRRECTANGLE_set(twip_rect(104, 8, 184, 88)));
        wmf.save();
    }
    {
        Wmf wmf("bitmap.wmf", 96, 96);
        TinyBitmap bm;
        wmf.add(U_WMRSTRETCHDIB_set(point16_set(0, 0), point16_set(96 * twips, 96 * twips), point16_set(0, 0),
                                    point16_set(2, 2), U_DIB_RGB_COLORS, U_SRCCOPY, bm.info, 16,
                                    bm.pixels.data()));
        wmf.save();
    }
    {
        Wmf wmf("text.wmf", 320, 64);
        U_FONT* font = U_FONT_set(-32 * twips, 0, 0, 0, U_FW_NORMAL, 0, 0, 0, U_BALTIC_CHARSET, U_OUT_DEFAULT_PRECIS,
                                  U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH | U_FF_SWISS,
                                  const_cast<char*>("Arial"));
        wmf.select_new([&](uint32_t* h) { return wcreatefontindirect_set(h, wmf.handles, font); });
        std::free(font);
        wmf.add(U_WMRSETTEXTCOLOR_set(U_RGB(0, 0, 0)));
        wmf.add(U_WMRSETBKMODE_set(U_TRANSPARENT));
        wmf.add(U_WMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT));
        wmf.add(U_WMRTEXTOUT_set(point16_set(8 * twips, 8 * twips), const_cast<char*>(lithuanian_1257)));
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
    wmf.add(U_WMRSETWINDOWORG_set(point16_set(0, h * twips)));
    wmf.add(U_WMRSETWINDOWEXT_set(point16_set(w * twips, -h * twips)));
    auto at = [&](int x, int y) { return point16_set(x * twips, (h - y) * twips); };
    wmf.select_new([&](uint32_t* hd) { return wcreatepenindirect_set(hd, wmf.handles, U_PEN_set(U_PS_NULL, 0, U_RGB(0, 0, 0))); });
    wmf_brush(wmf, U_RGB(255, 255, 200));
    wmf.add(U_WMRRECTANGLE_set(U_RECT16_set(at(0, 0), at(w, h))));
    wmf_brush(wmf, U_RGB(255, 0, 0));
    wmf.add(U_WMRELLIPSE_set(U_RECT16_set(at(20, 20), at(140, 140))));
    TinyBitmap bm;
    // Height negative: downwards in a window whose y axis points up.
    wmf.add(U_WMRDIBSTRETCHBLT_set(at(160, 20), point16_set(120 * twips, -120 * twips), point16_set(0, 0),
                                   point16_set(2, 2), U_SRCCOPY, bm.info, 16, bm.pixels.data()));
    wmf_brush(wmf, U_RGB(0, 160, 0));
    const U_POINT16 triangle[3] = {at(300, 140), at(360, 20), at(420, 140)};
    wmf.add(U_WMRPOLYGON_set(3, triangle));
    U_FONT* font = U_FONT_set(-28 * twips, 0, 0, 0, U_FW_BOLD, 0, 0, 0, U_BALTIC_CHARSET, U_OUT_DEFAULT_PRECIS,
                              U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH | U_FF_SWISS,
                              const_cast<char*>("Arial"));
    wmf.select_new([&](uint32_t* hd) { return wcreatefontindirect_set(hd, wmf.handles, font); });
    std::free(font);
    wmf.add(U_WMRSETTEXTCOLOR_set(U_RGB(0, 0, 128)));
    wmf.add(U_WMRSETBKMODE_set(U_TRANSPARENT));
    const std::string text = std::string("\xc0\xc8\xc6\xcb\xc1\xd0\xd8\xdb\xde ") + lithuanian_1257;
    int16_t* dx = dx16_set(-28 * twips, U_FW_BOLD, static_cast<uint32_t>(text.size()));
    wmf.add(U_WMREXTTEXTOUT_set(at(20, 200), static_cast<int16_t>(text.size()), 0, text.c_str(), dx,
                                U_RECT16_set(at(0, 0), at(0, 0))));
    std::free(dx);
    wmf.save();
}

}  // namespace

int main() {
    emf_files();
    wmf_files();
    scene_wmf();
    return 0;
}
