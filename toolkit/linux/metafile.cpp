// Metafile pictures. An enhanced metafile (EMF) is turned into SVG by
// libemf2svg and the SVG drawn by librsvg with cairo, which lays out text
// through pango and fontconfig, so Lithuanian letters come out as written. A
// Windows metafile (WMF) is first rewritten as an enhanced one
// (metafile_wmf.cpp) and then takes the same road.
//
// Either extension takes both kinds: the first bytes tell them apart, as the
// old toolkit's metafile class did, so an EMF saved under a .wmf name still
// shows.
//
// Size: an EMF is as large as its frame (hundredths of a millimetre) at 96
// pixels per inch; a WMF as its placeable header's box at the header's units
// per inch, also at 96 dpi. A WMF without that header is refused: nothing in
// it says how large it is meant to be shown.
//
// Guards: libemf2svg trusts what a record says about itself, so every record
// is first checked with libuemf's record checks and the file walked to its
// end record; the file, its record count, the SVG and the picture are capped.
//
// The libraries are opened on the first metafile (metafile_libs.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/error.h"
#include "toolkit/media.h"
#include "toolkit/media/internal.h"
#include "toolkit/linux/metafile_libs.h"

namespace skarvel::media_detail {
namespace {

std::uint32_t byte_at(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
std::uint32_t le32(std::string_view b, std::size_t at) {
    return byte_at(b, at) | byte_at(b, at + 1) << 8 | byte_at(b, at + 2) << 16 | byte_at(b, at + 3) << 24;
}
std::int32_t sle32(std::string_view b, std::size_t at) { return static_cast<std::int32_t>(le32(b, at)); }
void put_le32(std::string& b, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((u >> (8 * i)) & 0xff);
}


// Windows' MulDiv: rounds halves away from zero.
std::int64_t mul_div(std::int64_t value, std::int64_t num, std::int64_t den) {
    const std::int64_t product = value * num;
    const std::int64_t half = den / 2;
    return product >= 0 ? (product + half) / den : -((-product + half) / den);
}

// libuemf checks the records it knows; of the others (which libemf2svg does
// not draw either) it only says on the console that it cannot, and the walk
// below has checked their size already.
bool checkable(std::uint32_t type) {
    switch (type) {
        case 69: case 96: case 97: case 102: case 103: case 105: case 106: case 107: case 109: case 110:
        case 111: case 112: case 113: case 117: case 119: case 120: case 121:
            return false;
        default: return type >= 1 && type <= 122;
    }
}

struct EmfLayout {
    int width = 0;   // pixels
    int height = 0;
    double bounds[4] = {};  // the frame in the file's device units: left, top, right, bottom
};

// Checks every record and reads the size from the header.
EmfLayout read_emf(const MetafileLibraries& lib, std::string_view emf, const std::string& name) {
    walk_emf_records(emf, name, [&](std::uint32_t type, const char* record, std::uint32_t number) {
        if (checkable(type) && !lib.U_emf_record_safe(record))
            metafile_damaged(name, "record " + std::to_string(number) + " is not valid");
    });

    // The frame is inclusive in theory; the old toolkit took right minus left.
    const std::int64_t left = sle32(emf, 24), top = sle32(emf, 28), right = sle32(emf, 32), bottom = sle32(emf, 36);
    const std::int64_t width = mul_div(right - left, 96, 2540), height = mul_div(bottom - top, 96, 2540);
    check_metafile_size(name, width, height);

    // libemf2svg shows the header's bounds, which are in device units and
    // often only the inked part; the frame is the picture, so it takes the
    // frame's place in device units. Micrometres, when the header has them,
    // are the finer measure of the reference device.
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
    // A device that claims absurd pixels per millimetre still gives bounds
    // that fit the header's 32-bit fields.
    const auto device = [](double v) { return std::clamp(std::round(v), -1e9, 1e9); };
    layout.bounds[0] = device(left * per_hmm_x);
    layout.bounds[1] = device(top * per_hmm_y);
    layout.bounds[2] = std::max(device(right * per_hmm_x), layout.bounds[0] + 1);
    layout.bounds[3] = std::max(device(bottom * per_hmm_y), layout.bounds[1] + 1);
    return layout;
}

constexpr std::uint32_t emr_setmapperflags = 16, emr_exttextouta = 83, emr_exttextoutw = 84;
constexpr std::uint32_t eto_glyph_index = 0x10;

// Text given as glyph numbers of a font is left out: to turn them back into
// letters libemf2svg looks the font up through fontconfig and then shuts
// fontconfig down for the whole program, under the feet of the text
// renderer. The record becomes one that draws nothing. The records have
// been checked by read_emf.
void drop_glyph_index_text(std::string& emf) {
    for (std::size_t at = 0; at + 8 <= emf.size();) {
        const std::uint32_t type = le32(emf, at), size = le32(emf, at + 4);
        if (type == emr_eof || size < 8) break;
        if ((type == emr_exttextouta || type == emr_exttextoutw) && size >= 56 &&
            (le32(emf, at + 52) & eto_glyph_index))
            put_le32(emf, at, emr_setmapperflags);
        at += size;
    }
}

struct FreeChars {
    void operator()(char* p) const { std::free(p); }
};

std::string emf_to_svg(const MetafileLibraries& lib, std::string emf, const EmfLayout& layout,
                       const std::string& name) {
    drop_glyph_index_text(emf);
    put_le32(emf, 8, static_cast<std::int32_t>(layout.bounds[0]));
    put_le32(emf, 12, static_cast<std::int32_t>(layout.bounds[1]));
    put_le32(emf, 16, static_cast<std::int32_t>(layout.bounds[2]));
    put_le32(emf, 20, static_cast<std::int32_t>(layout.bounds[3]));

    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    options.imgWidth = layout.width;
    options.imgHeight = layout.height;
    char* out = nullptr;
    std::size_t out_length = 0;
    const int ok = lib.emf2svg(emf.data(), emf.size(), &out, &out_length, &options);
    std::unique_ptr<char, FreeChars> owned(out);
    if (!ok || !out) metafile_damaged(name, "its drawing cannot be read");
    if (out_length > max_metafile_svg_bytes) metafile_too_complex(name);
    return std::string(out, out_length);
}

struct UnrefObject {
    const MetafileLibraries* lib;
    void operator()(void* p) const { lib->g_object_unref(p); }
};
struct FreeError {
    const MetafileLibraries* lib;
    void operator()(GError* e) const { lib->g_error_free(e); }
};

// Letters larger than any picture can show are made smaller: pango cannot
// scale a font a hundred thousand pixels high (a damaged file can ask for
// one) and says so on the console, which this program never writes to.
void limit_font_sizes(std::string& svg) {
    constexpr std::string_view attribute = "font-size=\"";
    constexpr double largest = 4096;
    for (std::size_t at = svg.find(attribute); at != std::string::npos; at = svg.find(attribute, at + 1)) {
        const std::size_t value = at + attribute.size(), end = svg.find('"', value);
        if (end == std::string::npos) break;
        const double size = std::strtod(svg.c_str() + value, nullptr);
        if (!(std::abs(size) <= largest)) svg.replace(value, end - value, "4096");
    }
}

Pixmap render_svg(const MetafileLibraries& lib, std::string svg, int width, int height, const std::string& name) {
    limit_font_sizes(svg);
    GError* raw_error = nullptr;
    std::unique_ptr<RsvgHandle, UnrefObject> handle(
        lib.rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &raw_error), {&lib});
    std::unique_ptr<GError, FreeError> error(raw_error, {&lib});
    if (!handle) metafile_damaged(name, error ? error->message : "its drawing cannot be read");

    Pixmap out(width, height, 0);  // what the metafile does not draw on stays transparent
    cairo_surface_t* surface = lib.cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(out.pixels.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cr = lib.cairo_create(surface);
    // The SVG is drawn at its own size and stretched to the picture's: they
    // differ by rounding, or when the device's pixels are not square.
    gdouble svg_width = 0, svg_height = 0;
    if (!lib.rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &svg_width, &svg_height) || svg_width <= 0 ||
        svg_height <= 0) {
        svg_width = width;
        svg_height = height;
    }
    lib.cairo_scale(cr, width / svg_width, height / svg_height);
    const RsvgRectangle viewport{0, 0, svg_width, svg_height};
    raw_error = nullptr;
    const bool drawn = lib.rsvg_handle_render_document(handle.get(), cr, &viewport, &raw_error);
    error.reset(raw_error);
    lib.cairo_destroy(cr);
    lib.cairo_surface_finish(surface);
    lib.cairo_surface_destroy(surface);
    if (!drawn) metafile_damaged(name, error ? error->message : "its drawing cannot be shown");

    // cairo keeps colours multiplied by their alpha; pictures here do not.
    for (std::uint32_t& p : out.pixels) {
        const std::uint32_t a = p >> 24;
        if (a == 0xff) continue;
        if (a == 0) {
            p = 0;
            continue;
        }
        const auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
        p = a << 24 | un((p >> 16) & 0xff) << 16 | un((p >> 8) & 0xff) << 8 | un(p & 0xff);
    }
    return out;
}

bool is_emf(std::string_view bytes) {
    return bytes.size() >= 44 && le32(bytes, 0) == emr_header && le32(bytes, 40) == emf_signature;
}

}  // namespace

MetafileSvg metafile_to_svg(std::string_view bytes, const std::string& name) {
    if (bytes.empty()) throw PictureError("File " + name + " is empty");
    if (bytes.size() > max_metafile_bytes) throw PictureError("File " + name + " is too large to be a picture");
    const MetafileLibraries& lib = metafile_libraries(name);
    if (is_emf(bytes)) {
        std::string emf(bytes);
        const EmfLayout layout = read_emf(lib, emf, name);
        return {emf_to_svg(lib, std::move(emf), layout, name), layout.width, layout.height};
    }
    // A Windows metafile comes back drawn in pixels of its own size.
    EmfPicture converted = wmf_to_emf(bytes, name);
    EmfLayout layout = read_emf(lib, converted.emf, name);
    layout.bounds[0] = layout.bounds[1] = 0;
    layout.bounds[2] = converted.width;
    layout.bounds[3] = converted.height;
    layout.width = converted.width;
    layout.height = converted.height;
    return {emf_to_svg(lib, std::move(converted.emf), layout, name), layout.width, layout.height};
}

Pixmap decode_metafile(std::string_view bytes, const std::string& name) {
    const MetafileSvg svg = metafile_to_svg(bytes, name);
    return render_svg(metafile_libraries(name), svg.svg, svg.width, svg.height, name);
}

namespace {

MetafileLibraries open_metafile_libraries(const std::string& file) {
    LibraryLoader loader("metafile", file);
    MetafileLibraries table;
    loader.open("libuemf.so.0");
    SKARVEL_UEMF_FUNCTIONS(SKARVEL_LIBRARY_FIND)
    loader.open("libemf2svg.so.1");
    SKARVEL_EMF2SVG_FUNCTIONS(SKARVEL_LIBRARY_FIND)
    loader.open("libglib-2.0.so.0");
    SKARVEL_GLIB_FUNCTIONS(SKARVEL_LIBRARY_FIND)
    loader.open("libgobject-2.0.so.0");
    SKARVEL_GOBJECT_FUNCTIONS(SKARVEL_LIBRARY_FIND)
    loader.open("libcairo.so.2");
    SKARVEL_CAIRO_FUNCTIONS(SKARVEL_LIBRARY_FIND)
    loader.open("librsvg-2.so.2");
    SKARVEL_RSVG_FUNCTIONS(SKARVEL_LIBRARY_FIND)
    return table;
}

}  // namespace

const MetafileLibraries& metafile_libraries(const std::string& file) {
    // A failed first call leaves the table unmade, and the next call tries again.
    static const MetafileLibraries table = open_metafile_libraries(file);
    return table;
}

}  // namespace skarvel::media_detail
