// Memory shared with the compositor: an anonymous file it maps too.
#pragma once

#include <cstddef>

namespace skarvel::wayland {

// A new file of `bytes` bytes, open for reading and writing and closed on
// exec, or -1 (errno says why).
int shared_memory_file(std::size_t bytes);

}  // namespace skarvel::wayland
