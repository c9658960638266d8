// The one Media: the platform's text renderer and picture decoders
// (internal.h) behind the header checks every platform shares. It needs no
// display.
#include "toolkit/media.h"

#include <utility>

#include "toolkit/error.h"
#include "toolkit/media/internal.h"

namespace skarvel {
namespace {

class PlatformMedia final : public Media {
public:
    PlatformMedia() : text_(media_detail::make_text_renderer()) {}

    TextRenderer& text() override { return *text_; }

    using Media::decode_picture;

    Pixmap decode_picture(PictureFormat format, std::string_view bytes, const std::string& name,
                          const PictureShown& shown) override {
        // A file of another format than its extension says is refused: the
        // old loader chose its decoder by the extension alone and failed the
        // same way, and the message says what is wrong.
        switch (format) {
            case PictureFormat::jpeg: return media_detail::decode_jpeg(bytes, name, shown);
            case PictureFormat::png: return media_detail::decode_png(bytes, name, shown);
            case PictureFormat::gif: return media_detail::decode_gif(bytes, name, shown);
            case PictureFormat::bmp: return media_detail::decode_bmp(bytes, name, shown);
            case PictureFormat::ico: return media_detail::decode_ico(bytes, name, shown);
            case PictureFormat::wmf:
            case PictureFormat::emf: return media_detail::decode_metafile(bytes, name, shown, *text_);
        }
        throw PictureError("Cannot show the picture in file " + name + " (unknown format)");
    }

    Pixmap decode_picture(PictureFormat format, PictureStream& file, const std::string& name,
                          const PictureShown& shown) override {
        if (format == PictureFormat::jpeg) return media_detail::decode_jpeg(file, name, shown);
        if (format == PictureFormat::png) return media_detail::decode_png(file, name, shown);
        return Media::decode_picture(format, file, name, shown);
    }

private:
    std::unique_ptr<TextRenderer> text_;
};

}  // namespace

std::unique_ptr<Media> make_media() { return std::make_unique<PlatformMedia>(); }

}  // namespace skarvel
