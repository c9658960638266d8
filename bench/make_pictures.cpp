// The pictures of bench/picture-bombs.sh, written row by row:
//   make_pictures png-claim FILE     16384 x 6103 PNG, all one colour (about 300 KB)
//   make_pictures gif-claim FILE     a GIF of a few dozen bytes claiming 16384 x 6103
//   make_pictures bmp-claim FILE     an RLE bitmap of a few dozen bytes claiming 16384 x 6103
//   make_pictures png-photo W H FILE a PNG with a photo's noise and edges
//   make_pictures emf-200 FILE       an EMF of 200 large five-point polygons in
//                                    two colours, on a 16384 x 6103 frame (12 KB)
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/emf_200.h"

namespace {

void put_le(std::string& b, unsigned v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(char((v >> (8 * i)) & 0xff));
}

bool write_all(const char* path, const std::string& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool write_png(const char* path, int width, int height, bool photo) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(width) * 3, 0xee);
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y) {
        if (photo)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    seed = seed * 1103515245u + 12345u;
                    row[std::size_t(x) * 3 + c] = png_byte((x / 3 + y / 2 + c * 40 + ((x / 64 + y / 64) % 2) * 60 +
                                                            int(seed >> 28)) & 0xff);
                }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

std::string gif_claim() {
    std::string b = "GIF89a";
    put_le(b, 16384, 2);
    put_le(b, 6103, 2);
    b += std::string("\x80\0\0", 3);
    b += std::string("\0\0\0\xff\xff\xff", 6);
    b += ",";
    put_le(b, 0, 4);
    put_le(b, 16384, 2);
    put_le(b, 6103, 2);
    b.push_back('\0');
    b += std::string("\x02\x02\x4c\x01\0;", 6);
    return b;
}

std::string bmp_claim() {
    std::string b = "BM";
    put_le(b, 14 + 40 + 8 + 4, 4);
    put_le(b, 0, 4);
    put_le(b, 14 + 40 + 8, 4);
    put_le(b, 40, 4);
    put_le(b, 16384, 4);
    put_le(b, 6103, 4);
    put_le(b, 1, 2);
    put_le(b, 8, 2);
    put_le(b, 1, 4);  // RLE8
    put_le(b, 4, 4);
    put_le(b, 2835, 4);
    put_le(b, 2835, 4);
    put_le(b, 2, 4);
    put_le(b, 0, 4);
    put_le(b, 0x00eeeeee, 4);
    put_le(b, 0x00202020, 4);
    b += std::string("\x10\x01\0\x01", 4);  // a run of 16 of colour 1, then the end
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    bool ok = false;
    if (kind == "png-claim" && argc == 3) ok = write_png(argv[2], 16384, 6103, false);
    else if (kind == "gif-claim" && argc == 3) ok = write_all(argv[2], gif_claim());
    else if (kind == "bmp-claim" && argc == 3) ok = write_all(argv[2], bmp_claim());
    else if (kind == "emf-200" && argc == 3) ok = write_all(argv[2], skarvel_bench::emf_200());
    else if (kind == "png-photo" && argc == 5) ok = write_png(argv[4], std::atoi(argv[2]), std::atoi(argv[3]), true);
    else {
        std::fprintf(stderr, "usage: make_pictures png-claim|gif-claim|bmp-claim|emf-200 FILE, or png-photo W H FILE\n");
        return 2;
    }
    if (!ok) std::fprintf(stderr, "make_pictures: cannot write the picture\n");
    return ok ? 0 : 1;
}
