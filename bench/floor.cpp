// The floor that start-up is measured against: the least a program can do to
// show the browser's window. Plain SDL2 opens an 800 x 432 window through the
// same software framebuffer, TurboJPEG decodes the same background picture,
// and the program leaves after its first present, as skarvel_first_frame does.
//
//   floor [picture.jpg]     (default: the background picture in assets/)
#include <SDL.h>
#include <turbojpeg.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

int fail(const char* what, const char* why) {
    std::fprintf(stderr, "floor: %s: %s\n", what, why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : SKARVEL_FLOOR_PICTURE;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (jpeg.empty()) return fail(path, "cannot read the picture");

    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL_Init", SDL_GetError());
    // The benchmark times only runs on a real display.
    std::printf("video driver: %s\n", SDL_GetCurrentVideoDriver());
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 432, SDL_WINDOW_HIDDEN);
    if (!window) return fail("SDL_CreateWindow", SDL_GetError());

    tjhandle tj = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (!tj || tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace) != 0)
        return fail(path, tjGetErrorStr2(tj));
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    const int format = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;
    if (tjDecompress2(tj, jpeg.data(), jpeg.size(), reinterpret_cast<unsigned char*>(pixels.data()), width,
                      width * 4, height, format, 0) != 0)
        return fail(path, tjGetErrorStr2(tj));
    tjDestroy(tj);

    SDL_ShowWindow(window);
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen) return fail("SDL_GetWindowSurface", SDL_GetError());
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!picture) return fail("SDL_CreateRGBSurfaceWithFormatFrom", SDL_GetError());
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(picture, nullptr, screen, nullptr);
    if (SDL_UpdateWindowSurface(window) != 0) return fail("SDL_UpdateWindowSurface", SDL_GetError());

    SDL_FreeSurface(picture);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
