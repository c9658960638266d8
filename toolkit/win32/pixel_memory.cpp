// Large pictures' pixels on Windows: whole pages of the system's own.
#include "toolkit/pixmap.h"

#include <windows.h>

#include <cstdint>
#include <new>

namespace skarvel::pixel_memory {
namespace {

constexpr std::size_t huge_page = std::size_t(2) << 20;
std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Whole 2 MB pages: the last one is at most a few per cent of such a picture.
std::size_t mapped_length(std::size_t bytes) { return round_up(bytes, huge_page); }

}  // namespace

// Windows gives whole pages of its own and takes them back at once.
void* allocate_large(std::size_t bytes) {
    void* p = VirtualAlloc(nullptr, mapped_length(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
    return p;
}

void release_large(void* p, std::size_t) { VirtualFree(p, 0, MEM_RELEASE); }

}  // namespace skarvel::pixel_memory
