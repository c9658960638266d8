// Metafile pictures, played by our own player (toolkit/media/emf_player.h)
// at the size they are shown. A Windows metafile (WMF) is first rewritten
// as an enhanced one (metafile_wmf.cpp) and then takes the same road.
//
// Either extension takes both kinds: the first bytes tell them apart, as the
// old toolkit's metafile class did, so an EMF saved under a .wmf name still
// shows.
//
// Size: an EMF is as large as its frame (hundredths of a millimetre) at 96
// pixels per inch; a WMF as its placeable header's box at the header's units
// per inch, also at 96 dpi. A WMF without that header is refused: nothing in
// it says how large it is meant to be shown.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/error.h"
#include "toolkit/media.h"
#include "toolkit/media/budget.h"
#include "toolkit/media/emf_player.h"
#include "toolkit/media/internal.h"

namespace skarvel::media_detail {
namespace {

std::uint32_t byte_at(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
std::uint32_t le32(std::string_view b, std::size_t at) {
    return byte_at(b, at) | byte_at(b, at + 1) << 8 | byte_at(b, at + 2) << 16 | byte_at(b, at + 3) << 24;
}
std::int32_t sle32(std::string_view b, std::size_t at) { return static_cast<std::int32_t>(le32(b, at)); }

// Windows' MulDiv: rounds halves away from zero.
std::int64_t mul_div(std::int64_t value, std::int64_t num, std::int64_t den) {
    const std::int64_t product = value * num;
    const std::int64_t half = den / 2;
    return product >= 0 ? (product + half) / den : -((-product + half) / den);
}

struct EmfLayout {
    int width = 0;   // pixels
    int height = 0;
    double bounds[4] = {};  // the frame in the file's device units: left, top, right, bottom
};

// The picture's size from the header, and its frame in device units.
EmfLayout read_emf(std::string_view emf, const std::string& name) {
    walk_emf_records(emf, name, [](std::uint32_t, const char*, std::uint32_t) {});
    // The frame is inclusive in theory; the old toolkit took right minus left.
    const std::int64_t left = sle32(emf, 24), top = sle32(emf, 28), right = sle32(emf, 32), bottom = sle32(emf, 36);
    const std::int64_t width = mul_div(right - left, 96, 2540), height = mul_div(bottom - top, 96, 2540);
    check_metafile_size(name, width, height);

    // Micrometres, when the header has them, are the finer measure of the
    // reference device.
    double device_x = le32(emf, 72), device_y = le32(emf, 76);
    double um_x = 1000.0 * le32(emf, 80), um_y = 1000.0 * le32(emf, 84);
    const std::uint32_t header_size = le32(emf, 4), description_at = le32(emf, 64);
    if (header_size >= 108 && (description_at == 0 || description_at >= 108)) {
        if (le32(emf, 100) > 0 && le32(emf, 104) > 0) um_x = le32(emf, 100), um_y = le32(emf, 104);
    }
    if (device_x <= 0 || device_y <= 0 || um_x <= 0 || um_y <= 0) {  // no reference device: 96 dpi
        device_x = device_y = 96;
        um_x = um_y = 25400;
    }
    EmfLayout layout;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    const double per_hmm_x = device_x * 10 / um_x, per_hmm_y = device_y * 10 / um_y;
    // A device that claims absurd pixels per millimetre still gives a frame
    // of some size.
    const auto device = [](double v) { return std::clamp(v, -1e9, 1e9); };
    layout.bounds[0] = device(left * per_hmm_x);
    layout.bounds[1] = device(top * per_hmm_y);
    layout.bounds[2] = std::max(device(right * per_hmm_x), layout.bounds[0] + 1);
    layout.bounds[3] = std::max(device(bottom * per_hmm_y), layout.bounds[1] + 1);
    return layout;
}

bool is_emf(std::string_view bytes) {
    return bytes.size() >= 44 && le32(bytes, 0) == emr_header && le32(bytes, 40) == emf_signature;
}

// The frame drawn onto a canvas of the size kept: the whole picture's
// scale, cut to its top-left part, or smaller to fit.
Pixmap play(std::string_view emf, const EmfLayout& layout, const std::string& name, const PictureShown& shown,
            TextRenderer& text) {
    const Size whole{layout.width, layout.height};
    const Size kept = kept_size(whole, shown);
    WorkBudget budget(name, std::int64_t(kept.width) * kept.height, metafile_pixels_per_shown_pixel);
    const bool fitted = !(shown.top_left.width > 0 && shown.top_left.height > 0);
    const Size drawn = fitted ? kept : whole;
    EmfPlacement placement;
    placement.frame_left = layout.bounds[0];
    placement.frame_top = layout.bounds[1];
    placement.scale_x = drawn.width / (layout.bounds[2] - layout.bounds[0]);
    placement.scale_y = drawn.height / (layout.bounds[3] - layout.bounds[1]);
    Pixmap out(kept.width, kept.height, 0);  // what the metafile does not draw on stays transparent
    play_emf(emf, name, Canvas(out), placement, text, budget);
    return out;
}

}  // namespace

Pixmap decode_metafile(std::string_view bytes, const std::string& name, const PictureShown& shown,
                       TextRenderer& text) {
    if (bytes.empty()) throw PictureError("File " + name + " is empty");
    if (bytes.size() > max_metafile_bytes) throw PictureError("File " + name + " is too large to be a picture");
    if (is_emf(bytes)) return play(bytes, read_emf(bytes, name), name, shown, text);
    // A Windows metafile comes back drawn in pixels of its own size.
    const EmfPicture converted = wmf_to_emf(bytes, name);
    EmfLayout layout = read_emf(converted.emf, name);
    layout.bounds[0] = layout.bounds[1] = 0;
    layout.bounds[2] = converted.width;
    layout.bounds[3] = converted.height;
    layout.width = converted.width;
    layout.height = converted.height;
    return play(converted.emf, layout, name, shown, text);
}

}  // namespace skarvel::media_detail
