/*
 * Turns a picture file into pixels and fits pixels to a control's size. read_picture picks the
 * decoder by the file's extension before it opens the file, then hands the whole contents to the
 * media object. cover_and_crop cuts out the largest centred part that has the wanted shape, then
 * shrinks it, or enlarges it when it is smaller than the control in either direction.
 */
#include "tools/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "toolkit/picture_file.h"

namespace skarvel::tool {

namespace fs = std::filesystem;

Pixmap read_picture(Media& media, const fs::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    // Tested first because some systems let a folder be opened as a stream. With an error code the
    // test does not throw: a missing file counts as no folder and fails at the opening below.
    if (fs::is_directory(file, ec)) throw std::runtime_error(name + " is a folder, not a picture");
    const std::string ext = picture_extension(name);
    const auto format = picture_format_for_extension(ext);
    if (!format)
        throw std::runtime_error(name + ": the program reads no picture named so (" +
                                 unknown_extension_message(name) +
                                 "); it reads .jpg, .jpeg, .png, .gif, .bmp, .ico, .wmf and .emf");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + name);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return media.decode_picture(*format, bytes, name);
}

namespace {

// Bilinear enlargement, for the rare picture smaller than its control.
Pixmap enlarge(const Pixmap& from, Size size) {
    Pixmap out(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        // Maps pixel centres, not corners. Going from 2 rows to 4, row 1 gives 1.5 * 2 / 4 - 0.5 =
        // 0.25, a quarter of the way from row 0 to row 1. Row 0 would give -0.25, hence the floor
        // at zero; at the last row y1 equals y0, so the edge is repeated.
        const double sy = std::max(0.0, (y + 0.5) * from.height / size.height - 0.5);
        const int y0 = std::min(int(sy), from.height - 1), y1 = std::min(y0 + 1, from.height - 1);
        const double fy = sy - y0;
        for (int x = 0; x < size.width; ++x) {
            const double sx = std::max(0.0, (x + 0.5) * from.width / size.width - 0.5);
            const int x0 = std::min(int(sx), from.width - 1), x1 = std::min(x0 + 1, from.width - 1);
            const double fx = sx - x0;
            std::uint32_t p = 0;
            for (int c = 0; c < 32; c += 8) {
                const auto at = [&](int px, int py) { return double((from.at(px, py) >> c) & 0xff); };
                const double v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                                 (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                p |= std::uint32_t(std::clamp(std::lround(v), 0L, 255L)) << c;
            }
            out.at(x, y) = p;
        }
    }
    return out;
}

Pixmap cut(const Pixmap& from, int left, int top, Size size) {
    Pixmap out(size.width, size.height);
    for (int y = 0; y < size.height; ++y)
        std::memcpy(&out.at(0, y), &from.at(left, top + y), std::size_t(size.width) * 4);
    return out;
}

}  // namespace

Pixmap cover_and_crop(const Pixmap& picture, Size size) {
    // Keeps the divisions below from meeting a zero; the picture comes back unscaled.
    if (picture.width <= 0 || picture.height <= 0 || size.width <= 0 || size.height <= 0) return picture;
    // The largest part of the picture of the control's shape, at its centre.
    const double scale = std::min(double(picture.width) / size.width, double(picture.height) / size.height);
    // A 1920x1080 picture for a 400x300 control: scale is min(4.8, 3.6) = 3.6, the part is
    // 1440x1080 and is cut from x = 240. The lower bound of 1 matters for extreme shapes: 1000x1
    // for 100x300 would round the width to 0.
    const Size part{std::clamp(int(std::lround(size.width * scale)), 1, picture.width),
                    std::clamp(int(std::lround(size.height * scale)), 1, picture.height)};
    const Pixmap centre = cut(picture, (picture.width - part.width) / 2, (picture.height - part.height) / 2, part);
    if (part.width >= size.width && part.height >= size.height) {
        Pixmap shrunk = shrink_to_fit(centre, size);
        // Rounding may leave a pixel short of the shape: the rest is enlarged.
        if (shrunk.width == size.width && shrunk.height == size.height) return shrunk;
        return enlarge(shrunk, size);
    }
    return enlarge(centre, size);
}

}  // namespace skarvel::tool
