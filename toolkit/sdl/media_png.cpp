// Writing a surface as PNG, for previews and screenshots of the headless window.
#include <SDL.h>
#include <SDL_image.h>

#include "toolkit/error.h"
#include "toolkit/media.h"

namespace skarvel {

void save_png(const Pixmap& picture, const std::string& path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32,
        picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) throw ToolkitError("Cannot write file " + path);
    int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) throw ToolkitError("Cannot write file " + path);
}

}  // namespace skarvel
