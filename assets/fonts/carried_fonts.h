// The fonts built into the program, so that its windows look the same on
// every machine, with or without fonts installed: Skarvel Sans and Skarvel
// Mono, regular and bold (Liberation's faces, cut to the characters
// catalogues use; LICENSE-fonts.txt).
#pragma once

#include <cstddef>
#include <string_view>

namespace skarvel {

// The bytes of a carried font by its file name ("SkarvelSans-Bold.ttf"), or
// an empty view for a name the program does not carry.
std::string_view carried_font(std::string_view file_name);

}  // namespace skarvel
