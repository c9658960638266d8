// Metafiles made and played by GDI, for the agreement test of our own player
// (tests/media/gdi_agreement_test.cpp, run by scripts/test-windows.sh).
//   gdi_metafiles OUTDIR [EMF...]
// Writes OUTDIR/NAME.emf, recorded with GDI (shapes, Baltic text, bitmaps,
// transforms, clipping), and for it and each EMF named, OUTDIR/NAME.bmp:
// the metafile played by GDI (PlayEnhMetaFile) onto a white 24-bit DIB of
// the picture's size at 96 pixels per inch.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every picture takes the same path: a drawing routine is recorded by make into an EMF on disk,
// and the handle that closing it returns goes to play_to_bmp, which draws it into memory and saves
// a BMP. EMFs named on the command line join at that last step, with a size taken from their own
// header. A failed picture is reported and the rest still run; the exit status then is 1.
constexpr int width = 240, height = 160;

bool write_file(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose comes first so that the file is closed even after a short write; buffered bytes may
    // reach the disk only here, so its result counts too.
    return std::fclose(f) == 0 && ok;
}

// Plays `emf` onto white at w x h and writes it as a 24-bit bottom-up BMP.
bool play_to_bmp(HENHMETAFILE emf, int w, int h, const std::string& path) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A positive height makes the rows bottom-up, the order the BMP stores, so the bits are copied
    // without flipping.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return false;
    HGDIOBJ before = SelectObject(dc, bitmap);
    const RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PlayEnhMetaFile(dc, emf, &all);
    // GDI may batch drawing calls; they must be finished before the bits are read directly.
    GdiFlush();
    // Rows are padded to a multiple of 4 bytes: 5 pixels are 15 bytes, stored as 16; 240 pixels
    // are 720 and need none.
    const DWORD row = (w * 3 + 3) / 4 * 4, image = row * h;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + image;
    std::string out(reinterpret_cast<const char*>(&file), sizeof file);
    out.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(BITMAPINFOHEADER));
    out.append(static_cast<const char*>(bits), image);
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, before);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return write_file(path, out.data(), out.size());
}

// Records a metafile of width x height pixels (its frame at 96 per inch,
// drawn in the screen's pixels) and plays it.
bool make(const std::string& dir, const char* name, const std::function<void(HDC)>& draw) {
    HDC screen = GetDC(nullptr);
    const double mm_x = GetDeviceCaps(screen, HORZSIZE), px_x = GetDeviceCaps(screen, HORZRES);
    const double mm_y = GetDeviceCaps(screen, VERTSIZE), px_y = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    // The frame is in hundredths of a millimetre: 240 pixels give 6350, and 160 give 4233, rounded
    // down.
    const RECT frame{0, 0, width * 2540 / 96, height * 2540 / 96};
    const std::string path = dir + "/" + name + ".emf";
    HDC dc = CreateEnhMetaFileA(nullptr, path.c_str(), &frame, nullptr);
    if (!dc) return false;
    // Logical units are pixels at 96 per inch, whatever the screen's.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, width, height, nullptr);
    // The viewport is the frame's size in the screen's own pixels. On a screen of 1920 pixels and
    // 480 mm across, 240 units are 63.5 mm, so 254 pixels.
    SetViewportExtEx(dc, static_cast<int>(std::lround(width * 25.4 / 96 * px_x / mm_x)),
                     static_cast<int>(std::lround(height * 25.4 / 96 * px_y / mm_y)), nullptr);
    draw(dc);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    if (!emf) return false;
    const bool ok = play_to_bmp(emf, width, height, dir + "/" + name + ".bmp");
    // This frees the handle only; the EMF stays on disk.
    DeleteEnhMetaFile(emf);
    return ok;
}

// The caller owns the brush and deletes it once it is no longer selected.
HBRUSH solid(COLORREF c) { return CreateSolidBrush(c); }

void shapes(HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HBRUSH red = solid(RGB(220, 0, 0)), blue = solid(RGB(0, 0, 200)), green = solid(RGB(0, 160, 0));
    HGDIOBJ old_brush = SelectObject(dc, red);
    Rectangle(dc, 10, 10, 80, 60);
    SelectObject(dc, blue);
    Ellipse(dc, 90, 10, 170, 70);
    RoundRect(dc, 180, 10, 230, 60, 20, 20);
    SelectObject(dc, green);
    const POINT star[] = {{40, 80}, {55, 150}, {10, 105}, {70, 105}, {25, 150}};
    // The star's edges cross; winding mode fills its middle, which alternate mode would leave
    // empty.
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, star, 5);
    // The arc runs counterclockwise from the right (160,115) to the top (125,80), a quarter about
    // the centre (125,115).
    Pie(dc, 90, 80, 160, 150, 160, 115, 125, 80);
    // With no brush, the chord is an outline.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Chord(dc, 170, 80, 230, 150, 230, 150, 170, 80);
    const POINT curve[] = {{10, 155}, {60, 60}, {180, 200}, {230, 75}};
    PolyBezier(dc, curve, 4);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(green);
}

void text(HDC dc) {
    // A negative height asks for a 28-unit em, not a 28-unit character cell.
    HFONT font = CreateFontA(-28, 0, 0, 0, FW_NORMAL, 0, 0, 0, BALTIC_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // These single bytes get their letters from the font's Baltic character set; the wide string
    // below does not depend on it.
    const char baltic[] = "\xc0\xc8\xc6\xcb\xc1\xd0\xd8\xdb\xde \xe0\xe8\xe6";  // ĄČĘĖĮŠŲŪŽ ąčę
    ExtTextOutA(dc, 8, 10, 0, nullptr, baltic, sizeof baltic - 1, nullptr);
    const wchar_t wide[] = L"\u0161\u0173\u016b\u017e \u0105\u017eu\u010dlas";  // šųūž ąžučlas
    SetTextColor(dc, RGB(0, 0, 160));
    ExtTextOutW(dc, 8, 60, 0, nullptr, wide, static_cast<UINT>(wcslen(wide)), nullptr);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 0));
    // The point given is now the right end of the baseline; from a left edge at 230 the word would
    // run out of the picture.
    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    ExtTextOutW(dc, 230, 140, 0, nullptr, L"Vilnius", 7, nullptr);
    SelectObject(dc, old);
    DeleteObject(font);
}

void bitmap(HDC dc) {
    // 4 x 4 pixels in four colours, stretched, and a copy of part of it.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Four pixels of 3 bytes make 12, already a multiple of 4, so rows need no padding.
    unsigned char bits[4 * 12];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            unsigned char* p = bits + y * 12 + x * 3;
            // Row 0 is the bottom one, so the top half is y 2 and 3.
            const bool right = x >= 2, top = y >= 2;
            // Bytes go blue, green, red: red and green above, blue and yellow below.
            p[0] = top ? (right ? 0 : 0) : (right ? 0 : 255);
            p[1] = top ? (right ? 200 : 0) : (right ? 255 : 0);
            p[2] = top ? (right ? 0 : 220) : (right ? 255 : 0);
        }
    StretchDIBits(dc, 10, 10, 120, 120, 0, 0, 4, 4, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    SetDIBitsToDevice(dc, 150, 20, 4, 4, 0, 0, 0, 4, bits, &info, DIB_RGB_COLORS);
    // Each 2 x 2 quarter has one colour, so taking the wrong corner shows as a wrong colour.
    StretchDIBits(dc, 150, 60, 80, 80, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY);
}

void transforms(HDC dc) {
    // World transforms are refused in the default graphics mode.
    SetGraphicsMode(dc, GM_ADVANCED);
    HBRUSH red = solid(RGB(220, 0, 0)), blue = solid(RGB(0, 0, 200));
    HGDIOBJ old_brush = SelectObject(dc, red);
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    SaveDC(dc);
    const double a = 0.5;  // radians
    // A point maps to (x cos a - y sin a + 70, x sin a + y cos a + 20): the corner (80,0) lands
    // near (140,58).
    const XFORM turn{static_cast<FLOAT>(std::cos(a)), static_cast<FLOAT>(std::sin(a)), static_cast<FLOAT>(-std::sin(a)),
                     static_cast<FLOAT>(std::cos(a)), 70, 20};
    SetWorldTransform(dc, &turn);
    Rectangle(dc, 0, 0, 80, 50);
    const XFORM twice{2, 0, 0, 2, 0, 0};
    // Left multiplication doubles first and turns afterwards, so the offset (70,20) is not
    // doubled. The ellipse spans 10..50 by 60..90 in the turned axes.
    ModifyWorldTransform(dc, &twice, MWT_LEFTMULTIPLY);
    SelectObject(dc, blue);
    Ellipse(dc, 5, 30, 25, 45);
    // This drops the world transform and also brings back the red brush selected before SaveDC,
    // which fills the next rectangle.
    RestoreDC(dc, -1);
    // The viewport origin is in device units, so the scale set in make does not apply to it.
    SetViewportOrgEx(dc, 150, 90, nullptr);
    Rectangle(dc, 0, 0, 60, 40);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(red);
    DeleteObject(blue);
}

void clipping(HDC dc) {
    HBRUSH green = solid(RGB(0, 160, 0)), red = solid(RGB(220, 0, 0));
    HGDIOBJ old_brush = SelectObject(dc, green);
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    SaveDC(dc);
    IntersectClipRect(dc, 20, 20, 200, 140);
    ExcludeClipRect(dc, 60, 50, 120, 100);
    // The rectangle covers the whole picture, so what shows is the clip region itself: 20..200 by
    // 20..140 with a hole.
    Rectangle(dc, 0, 0, 241, 161);
    // Without this the next clip would be cut by the first, leaving only 150..200 by 20..40.
    RestoreDC(dc, -1);
    SelectObject(dc, red);
    IntersectClipRect(dc, 150, 0, 240, 40);
    Ellipse(dc, 120, 5, 235, 75);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(green);
    DeleteObject(red);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gdi_metafiles OUTDIR [EMF...]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        void (*draw)(HDC);
    } cases[] = {{"gdi-shapes", shapes}, {"gdi-text", text}, {"gdi-bitmap", bitmap},
                 {"gdi-transforms", transforms}, {"gdi-clipping", clipping}};
    int failed = 0;
    for (const auto& c : cases)
        if (!make(dir, c.name, c.draw)) {
            std::fprintf(stderr, "gdi_metafiles: cannot make %s\n", c.name);
            failed = 1;
        }
    // The project's own metafiles, played at their own size.
    for (int i = 2; i < argc; ++i) {
        HENHMETAFILE emf = GetEnhMetaFileA(argv[i]);
        ENHMETAHEADER header{};
        if (!emf || !GetEnhMetaFileHeader(emf, sizeof header, &header)) {
            std::fprintf(stderr, "gdi_metafiles: cannot read %s\n", argv[i]);
            failed = 1;
            continue;
        }
        // Adding half the divisor rounds to the nearest pixel: 4233 gives 160, where plain
        // division would give 159.
        const auto px = [](LONG hmm) { return static_cast<int>((hmm * 96 + 1270) / 2540); };
        std::string base = argv[i];
        // With no separator, npos + 1 is 0 and the whole name is kept; below, only the last
        // extension is removed.
        base = base.substr(base.find_last_of("/\\") + 1);
        base = base.substr(0, base.rfind('.'));
        if (!play_to_bmp(emf, px(header.rclFrame.right - header.rclFrame.left),
                         px(header.rclFrame.bottom - header.rclFrame.top), dir + "/" + base + ".bmp")) {
            std::fprintf(stderr, "gdi_metafiles: cannot play %s\n", argv[i]);
            failed = 1;
        }
        DeleteEnhMetaFile(emf);
    }
    return failed;
}
