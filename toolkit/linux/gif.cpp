// GIF pixels through giflib, for the image toolkit/media/gif_walk.h found.
//
// giflib is handed a stream of its own: the file's header, screen and global
// colour map, then the file from that image's descriptor on. Its walk over
// the blocks then cannot differ from ours (the image shown is the first one
// our walk reaches), and what lies between is never read.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/error.h"
#include "toolkit/media/budget.h"
#include "toolkit/media/gif_walk.h"
#include "toolkit/media/shown_rows.h"

namespace skarvel::media_detail {
namespace {

struct Stream {
    std::string_view head;  // header, screen descriptor, global colour map
    std::string_view rest;  // from the image descriptor to the end of the file
    std::size_t at = 0;
};

int read_stream(GifFileType* gif, GifByteType* out, int n) {
    auto& s = *static_cast<Stream*>(gif->UserData);
    int given = 0;
    while (given < n) {
        std::string_view part = s.at < s.head.size() ? s.head.substr(s.at) : s.rest.substr(std::min(s.at - s.head.size(), s.rest.size()));
        if (part.empty()) break;
        const std::size_t take = std::min(part.size(), std::size_t(n - given));
        std::memcpy(out + given, part.data(), take);
        given += static_cast<int>(take);
        s.at += take;
    }
    return given;
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

std::uint32_t argb(const GifColorType& c) {
    return 0xff000000u | std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
}

}  // namespace

std::uint32_t decode_gif_image(std::string_view gif, const GifImage& image, const std::string& name, ShownRows& rows) {
    const auto flags = static_cast<unsigned char>(gif[10]);
    const std::size_t global_map = (flags & 0x80) ? 3 * (std::size_t(2) << (flags & 7)) : 0;
    Stream stream{gif.substr(0, std::min(gif.size(), 13 + global_map)), gif.substr(image.descriptor)};
    int error = 0;
    std::unique_ptr<GifFileType, GifClose> file(DGifOpen(&stream, read_stream, &error));
    if (!file) throw PictureError("Damaged picture in file " + name + " (" + GifErrorString(error) + ")");

    // Colours from the image's own map, else the file's; an index past the
    // map is black. The transparent index keeps its colour at alpha 0.
    std::uint32_t palette[256];
    std::fill(std::begin(palette), std::end(palette), 0xff000000u);
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    const bool started = DGifGetRecordType(file.get(), &record) == GIF_OK && record == IMAGE_DESC_RECORD_TYPE &&
                         DGifGetImageDesc(file.get()) == GIF_OK;
    const ColorMapObject* map = file->Image.ColorMap ? file->Image.ColorMap : file->SColorMap;
    if (map)
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i) palette[i] = argb(map->Colors[i]);
    if (image.transparent >= 0) palette[image.transparent & 0xff] &= 0x00ffffffu;

    // Rows come in the order stored: an interlaced picture's in four
    // passes, each row whole. A part from the top may stop after its last
    // row; an interlaced picture made smaller holds its colour indices
    // (a byte a pixel) until the last pass, up to a bound.
    const bool hold = image.interlaced && rows.scales();
    const std::int64_t held = hold ? std::int64_t(image.width) * image.height : 0;
    if (held > max_held_interlaced_pixels)
        too_complex(name, "it is interlaced, and making it smaller needs more than " +
                              std::to_string(max_held_interlaced_pixels / 1'000'000) + " million pixels held");
    std::vector<GifPixelType> indices(static_cast<std::size_t>(held));
    std::vector<bool> decoded(hold ? std::size_t(image.height) : 0);
    std::vector<GifPixelType> line(std::size_t(image.width));
    int pass = 0, rows_read = 0;
    const int needed = image.interlaced ? image.height : rows.rows_needed();
    for (int row = 0; started && row >= 0 && rows_read < needed; row = next_gif_row(row, pass, image), ++rows_read) {
        std::fill(line.begin(), line.end(), GifPixelType(0));
        const bool whole = DGifGetLine(file.get(), line.data(), image.width) == GIF_OK;
        if (hold) {
            std::copy(line.begin(), line.end(), indices.begin() + std::ptrdiff_t(row) * image.width);
            decoded[std::size_t(row)] = true;
            rows.count_work(image.width);
        } else {
            std::uint32_t* to = rows.row();
            for (int x = 0; x < image.width; ++x) to[x] = palette[line[std::size_t(x)]];
            rows.put(row);
        }
        // Data cut short or damaged: what was decoded stays.
        if (!whole) break;
    }
    for (int y = 0; hold && y < image.height; ++y) {
        if (!decoded[std::size_t(y)]) continue;
        std::uint32_t* to = rows.row();
        const GifPixelType* from = &indices[std::size_t(y) * std::size_t(image.width)];
        for (int x = 0; x < image.width; ++x) to[x] = palette[from[x]];
        rows.put(y);
    }
    // Rows the data does not reach show colour 0, as data that cannot even
    // start does.
    return palette[0];
}

}  // namespace skarvel::media_detail
