// Bitmap pixels through SDL's reader, which handles every bit depth, palette
// and compression a BMP file may hold.
#include <SDL.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/error.h"
#include "toolkit/media/internal.h"

namespace skarvel::media_detail {
namespace {

// Decodes a BMP held in memory into a Pixmap of 32-bit ARGB pixels. The bytes are wrapped in a
// read-only SDL stream, a loader callback turns that into a surface, and the surface is converted
// and copied out row by row. Surfaces are held by SurfacePtr, so they are freed even when an error
// is thrown.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

Pixmap from_surface(SDL_Surface* decoded, const std::string& name) {
    // Converting gives pictures without alpha an opaque alpha byte.
    SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0));
    // damaged() must not return, since argb is dereferenced next.
    if (!argb) damaged(name, SDL_GetError());
    check_size(name, argb->w, argb->h);
    Pixmap out(argb->w, argb->h);
    if (SDL_MUSTLOCK(argb.get())) SDL_LockSurface(argb.get());
    // Rows are copied singly because pitch may exceed w * 4; with w = 3, row 2 starts at pixel 6
    // in out but at byte 2 * pitch in the surface.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&out.pixels[std::size_t(y) * argb->w],
                    static_cast<const char*>(argb->pixels) + std::size_t(y) * argb->pitch,
                    std::size_t(argb->w) * 4);
    if (SDL_MUSTLOCK(argb.get())) SDL_UnlockSurface(argb.get());
    return out;
}

SurfacePtr load_surface(SDL_Surface* (*loader)(SDL_RWops*), std::string_view bytes, const std::string& name) {
    if (bytes.size() > INT_MAX) throw PictureError("File " + name + " is too large to be a picture");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) damaged(name, SDL_GetError());
    // SDL keeps old error text, which would otherwise be reported below as this loader's reason.
    SDL_ClearError();
    SurfacePtr surface(loader(rw));
    SDL_RWclose(rw);
    if (!surface) {
        const char* why = SDL_GetError();
        damaged(name, why && *why ? why : "cannot be decoded");
    }
    return surface;
}

Pixmap decode_with(SDL_Surface* (*loader)(SDL_RWops*), std::string_view bytes, const std::string& name) {
    SurfacePtr surface = load_surface(loader, bytes, name);
    return from_surface(surface.get(), name);
}

// The 0 leaves rw open, because load_surface closes it.
SDL_Surface* load_bmp(SDL_RWops* rw) { return SDL_LoadBMP_RW(rw, 0); }

}  // namespace

Pixmap decode_bmp_file(std::string_view bytes, const std::string& name) { return decode_with(load_bmp, bytes, name); }

}  // namespace skarvel::media_detail
