// Large pictures' pixels on Linux: whole pages mapped for them, on 2 MB
// boundaries so that transparent huge pages can back them.
#include "toolkit/pixmap.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace skarvel::pixel_memory {
namespace {

constexpr std::size_t huge_page = std::size_t(2) << 20;
std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Whole 2 MB pages: the last one is at most a few per cent of such a picture.
std::size_t mapped_length(std::size_t bytes) { return round_up(bytes, huge_page); }

}  // namespace

void* allocate_large(std::size_t bytes) {
    const std::size_t length = mapped_length(bytes);
    // Mapped with room to start on a 2 MB boundary; the rest is given back.
    void* mapped = mmap(nullptr, length + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = round_up(base, huge_page);
    if (start > base) munmap(mapped, start - base);
    const std::size_t tail = base + length + huge_page - (start + length);
    if (tail > 0) munmap(reinterpret_cast<void*>(start + length), tail);
    // Without transparent huge pages this asks nothing, and the pages come
    // one by one as they would from the heap.
    madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

void release_large(void* p, std::size_t bytes) { munmap(p, mapped_length(bytes)); }

}  // namespace skarvel::pixel_memory
