// Metafile pictures played by GDI itself into a 32-bit DIB section. An
// enhanced metafile (EMF) is played as it is; a placeable Windows metafile
// (WMF) is made an enhanced one by SetWinMetaFileBits and played the same
// way. Either extension takes both kinds: the first bytes tell them apart.
//
// The size is the Linux decoder's: an EMF as large as its frame (hundredths
// of a millimetre) at 96 pixels per inch, a WMF as its placeable header's box
// at the header's units per inch, also at 96 dpi. A WMF without that header
// is refused. Records are walked to the end record before GDI sees them, and
// the file and its record count are capped.
//
// GDI draws without alpha: the picture starts white at alpha 0, and every
// pixel GDI touched (its colour no longer the marker) is made opaque.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "toolkit/error.h"
#include "toolkit/media/internal.h"

namespace skarvel::media_detail {
namespace {

std::uint32_t byte_at(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
std::uint32_t le16(std::string_view b, std::size_t at) { return byte_at(b, at) | byte_at(b, at + 1) << 8; }
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
std::int32_t sle32(std::string_view b, std::size_t at) { return static_cast<std::int32_t>(le32(b, at)); }

constexpr std::uint32_t placeable_key = 0x9AC6CDD7;
constexpr std::size_t placeable_size = 22;

// Windows' MulDiv: rounds halves away from zero.
std::int64_t mul_div(std::int64_t value, std::int64_t num, std::int64_t den) {
    const std::int64_t product = value * num;
    const std::int64_t half = den / 2;
    return product >= 0 ? (product + half) / den : -((-product + half) / den);
}

bool is_emf(std::string_view b) { return b.size() >= 44 && le32(b, 0) == emr_header && le32(b, 40) == emf_signature; }

void walk_emf(std::string_view emf, const std::string& name) {
    walk_emf_records(emf, name, [](std::uint32_t, const char*, std::uint32_t) {});
}

void walk_wmf(std::string_view wmf, const std::string& name) {
    if (wmf.size() < placeable_size + 18) metafile_damaged(name, "its header ends early");
    const std::uint32_t type = le16(wmf, placeable_size), header_words = le16(wmf, placeable_size + 2);
    if ((type != 1 && type != 2) || header_words != 9) metafile_damaged(name, "its header is not valid");
    std::size_t at = placeable_size + 18;
    std::uint32_t count = 0;
    for (;;) {
        if (at + 6 > wmf.size()) metafile_damaged(name, "the file ends early");
        const std::uint64_t words = le32(wmf, at);
        if (words < 3) metafile_damaged(name, "record " + std::to_string(count + 1) + " has a wrong size");
        if (words * 2 > wmf.size() - at) metafile_damaged(name, "the file ends early");
        if (++count > max_metafile_records) metafile_too_complex(name);
        if (le16(wmf, at + 4) == 0) break;  // the end record
        at += std::size_t(words * 2);
    }
}

// Plays `metafile` into a picture of width x height.
Pixmap play(HENHMETAFILE metafile, int width, int height, const std::string& name) {
    if (!metafile) metafile_damaged(name, "its drawing cannot be read");
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bitmap) {
        if (dc) DeleteDC(dc);
        DeleteEnhMetaFile(metafile);
        throw PictureError("Picture in file " + name + " is too large (" + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels)");
    }
    // A colour GDI never draws in a metafile's picture by chance: what
    // still holds it afterwards was not drawn on.
    constexpr std::uint32_t marker = 0x00FE01FD;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::fill(pixels, pixels + count, marker);
    HGDIOBJ before = SelectObject(dc, bitmap);
    const RECT whole{0, 0, width, height};
    PlayEnhMetaFile(dc, metafile, &whole);
    GdiFlush();
    Pixmap out(width, height, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i] & 0x00FFFFFFu;
        out.pixels[i] = p == marker ? 0u : (0xFF000000u | p);
    }
    SelectObject(dc, before);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteEnhMetaFile(metafile);
    return out;
}

}  // namespace

static Pixmap decode_whole(std::string_view bytes, const std::string& name) {
    if (bytes.empty()) throw PictureError("File " + name + " is empty");
    if (bytes.size() > max_metafile_bytes) metafile_too_complex(name);
    if (is_emf(bytes)) {
        walk_emf(bytes, name);
        const std::int64_t left = sle32(bytes, 24), top = sle32(bytes, 28), right = sle32(bytes, 32),
                           bottom = sle32(bytes, 36);
        const std::int64_t width = mul_div(right - left, 96, 2540), height = mul_div(bottom - top, 96, 2540);
        check_metafile_size(name, width, height);
        return play(SetEnhMetaFileBits(UINT(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data())), int(width),
                    int(height), name);
    }
    if (bytes.size() < placeable_size || le32(bytes, 0) != placeable_key) {
        if (bytes.size() >= 18 && (le16(bytes, 0) == 1 || le16(bytes, 0) == 2) && le16(bytes, 2) == 9)
            throw PictureError("Cannot show the metafile " + name +
                               " (a Windows metafile without a placeable header gives no size)");
        throw PictureError("File " + name + " is not a metafile");
    }
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(le16(bytes, i));
    if (sum != le16(bytes, 20)) metafile_damaged(name, "its header's checksum is wrong");
    const auto box = [&](std::size_t i) { return static_cast<std::int16_t>(le16(bytes, 6 + 2 * i)); };
    const std::int64_t left = box(0), top = box(1), right = box(2), bottom = box(3);
    const std::int64_t inch = le16(bytes, 14);
    if (inch == 0) metafile_damaged(name, "its header gives no size");
    const std::int64_t w = (std::abs(right - left) * 96 * 2 + inch) / (2 * inch);
    const std::int64_t h = (std::abs(bottom - top) * 96 * 2 + inch) / (2 * inch);
    check_metafile_size(name, right > left ? w : 0, bottom > top ? h : 0);
    walk_wmf(bytes, name);
    // The box's units are mapped onto the picture; the picture's size goes
    // in hundredths of a millimetre.
    METAFILEPICT picture{};
    picture.mm = MM_ANISOTROPIC;
    picture.xExt = LONG(w * 2540 / 96);
    picture.yExt = LONG(h * 2540 / 96);
    const std::string_view records = bytes.substr(placeable_size);
    HENHMETAFILE converted =
        SetWinMetaFileBits(UINT(records.size()), reinterpret_cast<const BYTE*>(records.data()), nullptr, &picture);
    return play(converted, int(w), int(h), name);
}

// GDI draws the whole picture, which is then cut or scaled.
Pixmap decode_metafile(std::string_view bytes, const std::string& name, const PictureShown& shown, TextRenderer&) {
    Pixmap whole = decode_whole(bytes, name);
    if (shown.top_left.width > 0 && shown.top_left.height > 0) return crop_top_left(std::move(whole), shown.top_left);
    if (shown.fit.width > 0 && shown.fit.height > 0) return shrink_to_fit(std::move(whole), shown.fit);
    return whole;
}

}  // namespace skarvel::media_detail
