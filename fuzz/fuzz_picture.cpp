// The picture decoders on hostile bytes. Input: one byte choosing the
// format (as the file's extension would) and how much of the picture is
// shown, then the file's bytes. A PictureError is the expected answer to bad
// bytes; anything else escaping, a crash or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/error.h"
#include "toolkit/media.h"
#include "toolkit/media/jpeg_plain.h"

namespace {

struct Choice {
    skarvel::PictureFormat format;
    const char* name;
};

constexpr Choice choices[] = {
    {skarvel::PictureFormat::jpeg, "fuzz.jpg"}, {skarvel::PictureFormat::bmp, "fuzz.bmp"},
    {skarvel::PictureFormat::ico, "fuzz.ico"},  {skarvel::PictureFormat::png, "fuzz.png"},
    {skarvel::PictureFormat::gif, "fuzz.gif"},  {skarvel::PictureFormat::wmf, "fuzz.wmf"},
    {skarvel::PictureFormat::emf, "fuzz.emf"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<skarvel::Media> media = skarvel::make_media();
    if (size < 1) return 0;
    const Choice& choice = choices[data[0] % std::size(choices)];
    // The same byte says how the picture is shown: whole, as a screenshot
    // (its top-left part alone is decoded) or fitted into a small window
    // (decoded scaled down, then averaged).
    const skarvel::PictureShown ways[] = {{}, {{220, 165}, {}}, {{}, {37, 23}}};
    const skarvel::PictureShown& shown = ways[(data[0] / std::size(choices)) % std::size(ways)];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        const skarvel::Pixmap picture = media->decode_picture(choice.format, bytes, choice.name, shown);
        const skarvel::Size limit = shown.top_left.width ? shown.top_left
                                    : shown.fit.width  ? shown.fit
                                                       : skarvel::Size{skarvel::max_picture_side, skarvel::max_picture_side};
        if (picture.width <= 0 || picture.height <= 0 || picture.width > limit.width ||
            picture.height > limit.height ||
            picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height))
            __builtin_trap();
    } catch (const skarvel::PictureError& error) {
        // Every message names the file it is about.
        if (std::string_view(error.what()).find(choice.name) == std::string_view::npos) __builtin_trap();
    }
    // Our own decoder of plain JPEGs (the Windows program's first choice):
    // a whole picture within the limits, nothing, or a PictureError.
    if (choice.format == skarvel::PictureFormat::jpeg) {
        try {
            if (const auto plain = skarvel::media_detail::decode_plain_jpeg(bytes, choice.name))
                if (plain->width <= 0 || plain->height <= 0 || plain->width > skarvel::max_picture_side ||
                    plain->height > skarvel::max_picture_side ||
                    plain->pixels.size() != std::size_t(plain->width) * std::size_t(plain->height))
                    __builtin_trap();
        } catch (const skarvel::PictureError& error) {
            if (std::string_view(error.what()).find(choice.name) == std::string_view::npos) __builtin_trap();
        }
    }
    return 0;
}
