// Text with GDI, in the system's own faces: the window definitions name
// Arial and MS Sans Serif, which Windows has. Sizes follow the same
// convention as there (a negative height is the em height in pixels; a line
// is the cell high).
//
// GDI draws text with alpha 0 wherever it touches a 32-bit picture, so it
// never draws into the canvas: each line is drawn white on black into a
// scratch DIB section, whose grey is the coverage, and the font's colour is
// blended into the canvas through it. Grey antialiasing, not ClearType: a
// coverage mask has one level per pixel, not three.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "toolkit/error.h"
#include "toolkit/media/internal.h"

namespace skarvel::media_detail {
namespace {

std::wstring utf16(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), length);
    return out;
}

std::uint32_t blend(std::uint32_t dst, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    const std::uint32_t da = dst >> 24, dr = (dst >> 16) & 0xff, dg = (dst >> 8) & 0xff, db = dst & 0xff;
    if (da == 0xff) {
        auto mix = [a](std::uint32_t s, std::uint32_t d) { return (s * a + d * (255 - a) + 127) / 255; };
        return 0xff000000u | mix(r, dr) << 16 | mix(g, dg) << 8 | mix(b, db);
    }
    const std::uint32_t below = da * (255 - a);
    const std::uint32_t out_a255 = a * 255 + below;
    if (out_a255 == 0) return 0;
    auto mix = [&](std::uint32_t s, std::uint32_t d) { return (s * a * 255 + d * below + out_a255 / 2) / out_a255; };
    return ((out_a255 + 127) / 255) << 24 | mix(r, dr) << 16 | mix(g, dg) << 8 | mix(b, db);
}

class GdiTextRenderer final : public TextRenderer {
public:
    // The DC is made when text is first measured or drawn: the process's
    // first DC starts the display driver, which the start-up's font thread
    // then does while another decodes the pictures.
    GdiTextRenderer() = default;
    ~GdiTextRenderer() override {
        if (scratch_) {
            SelectObject(dc_, first_bitmap_);
            DeleteObject(scratch_);
        }
        for (auto& [key, font] : fonts_) DeleteObject(font.handle);
        if (dc_) DeleteDC(dc_);
    }

    FontMetrics metrics(const FontSpec& font_spec) override {
        std::lock_guard hold(mutex_);
        open_dc();
        const Font& f = font(font_spec);
        return {f.ascent, f.descent, f.ascent + f.descent};
    }

    int text_width(const FontSpec& font_spec, std::string_view utf8) override {
        std::lock_guard hold(mutex_);
        open_dc();
        select(font(font_spec));
        return width_of(utf16(utf8));
    }

    void draw_text(const Canvas& target, const Rect& clip, int x, int y, const FontSpec& font_spec,
                   std::string_view utf8) override {
        std::lock_guard hold(mutex_);
        const Rect area = clip.intersect(target.bounds());
        if (area.empty() || x >= area.right() || y >= area.bottom()) return;
        const std::wstring text = utf16(utf8);
        if (text.empty()) return;
        open_dc();
        const Font& f = font(font_spec);
        select(f);
        // Italic and bitmap faces may reach past their advance: a few pixels
        // more on the right.
        const int overhang = f.ascent / 2 + 2;
        const Rect drawn = Rect{x, y, width_of(text) + overhang, f.ascent + f.descent}.intersect(area);
        if (drawn.empty()) return;
        std::uint32_t* mask = scratch(drawn.width, drawn.height);
        if (!mask) return;
        std::fill(mask, mask + std::size_t(scratch_width_) * std::size_t(drawn.height), 0u);
        TextOutW(dc_, x - drawn.x, y - drawn.y, text.data(), int(text.size()));
        GdiFlush();
        const std::uint32_t r = font_spec.color.r(), g = font_spec.color.g(), b = font_spec.color.b();
        for (int py = 0; py < drawn.height; ++py)
            for (int px = 0; px < drawn.width; ++px) {
                const std::uint32_t cover = (mask[std::size_t(py) * std::size_t(scratch_width_) + std::size_t(px)] >> 8) & 0xff;
                if (cover) {
                    std::uint32_t& to = target.at(drawn.x + px, drawn.y + py);
                    to = blend(to, r, g, b, cover);
                }
            }
    }

private:
    void open_dc() {
        if (dc_) return;
        dc_ = CreateCompatibleDC(nullptr);
        if (!dc_) throw ToolkitError("cannot start GDI for text");
        SetBkMode(dc_, TRANSPARENT);
        SetTextColor(dc_, RGB(255, 255, 255));
        SetTextAlign(dc_, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    }

    struct Font {
        HFONT handle = nullptr;
        int ascent = 0;
        int descent = 0;
    };

    const Font& font(const FontSpec& font_spec) {
        const auto key = std::make_tuple(font_spec.family, font_spec.height, font_spec.bold, font_spec.underline, font_spec.fixed_pitch);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        // A fixed-pitch request is met by the system's fixed face, whatever
        // the family says.
        const std::wstring family = font_spec.fixed_pitch ? L"Courier New" : utf16(font_spec.family);
        HFONT handle = CreateFontW(font_spec.height, 0, 0, 0, font_spec.bold ? FW_BOLD : FW_NORMAL, FALSE, font_spec.underline, FALSE,
                                   BALTIC_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                   (font_spec.fixed_pitch ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH | FF_SWISS),
                                   family.c_str());
        if (!handle) throw ToolkitError("cannot open the font " + font_spec.family);
        Font f{handle};
        select(f);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc_, &tm);
        f.ascent = tm.tmAscent;
        f.descent = tm.tmDescent;
        return fonts_.emplace(key, f).first->second;
    }

    void select(const Font& f) {
        if (selected_ != f.handle) SelectObject(dc_, f.handle);
        selected_ = f.handle;
    }

    int width_of(const std::wstring& text) {
        SIZE size{};
        if (text.empty() || !GetTextExtentPoint32W(dc_, text.data(), int(text.size()), &size)) return 0;
        return size.cx;
    }

    // A DIB section at least width x height, selected into the DC.
    std::uint32_t* scratch(int width, int height) {
        if (!scratch_ || width > scratch_width_ || height > scratch_height_) {
            if (scratch_) {
                // A bitmap is deleted only once out of the DC.
                SelectObject(dc_, first_bitmap_);
                DeleteObject(scratch_);
                scratch_ = nullptr;
            }
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = std::max(width, scratch_width_);
            info.bmiHeader.biHeight = -std::max(height, scratch_height_);
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            scratch_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&scratch_bits_), nullptr, 0);
            if (!scratch_) return nullptr;
            scratch_width_ = info.bmiHeader.biWidth;
            scratch_height_ = -info.bmiHeader.biHeight;
            HGDIOBJ before = SelectObject(dc_, scratch_);
            if (!first_bitmap_) first_bitmap_ = before;
        }
        return scratch_bits_;
    }

    std::mutex mutex_;
    HDC dc_ = nullptr;
    HGDIOBJ selected_ = nullptr;
    std::map<std::tuple<std::string, int, bool, bool, bool>, Font> fonts_;
    HGDIOBJ first_bitmap_ = nullptr;
    HBITMAP scratch_ = nullptr;
    std::uint32_t* scratch_bits_ = nullptr;
    int scratch_width_ = 0;
    int scratch_height_ = 0;
};

}  // namespace

std::unique_ptr<TextRenderer> make_text_renderer() { return std::make_unique<GdiTextRenderer>(); }

}  // namespace skarvel::media_detail
