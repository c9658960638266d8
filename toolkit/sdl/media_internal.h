// The parts behind make_media(): the text renderer and the decoders. Only the
// files of toolkit/sdl/media*.cpp and the media tests include this.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/media.h"
#include "toolkit/pixmap.h"

namespace skarvel::media_detail {

// SDL_ttf must be initialised before this and stay so while it lives.
std::unique_ptr<TextRenderer> make_text_renderer();

// The font file that a family, weight and pitch request is drawn with.
struct FaceChoice {
    std::string file;
    int index = 0;                // face within a collection file
    bool synthetic_bold = false;  // bold asked for, but the family has no bold face
};
FaceChoice choose_face(const std::string& family, bool bold, bool fixed_pitch);

// Each throws PictureError naming `name` when the bytes are not a picture of
// that format, are damaged, or claim a size over the limits of media.h.
Pixmap decode_jpeg(std::string_view bytes, const std::string& name);
Pixmap decode_png(std::string_view bytes, const std::string& name);
Pixmap decode_gif(std::string_view bytes, const std::string& name);
Pixmap decode_bmp(std::string_view bytes, const std::string& name);
Pixmap decode_ico(std::string_view bytes, const std::string& name);

}  // namespace skarvel::media_detail
