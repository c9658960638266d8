// Pictures stored in the program: the window definitions' artwork and the icon.
#pragma once

#include <string_view>

namespace skarvel {

// The bytes of a stored picture by file name ("fonas.jpg"); empty when unknown.
std::string_view stored_asset(std::string_view name);

}  // namespace skarvel
