// The names the program knows keys by ("Return", "space", "Tab",
// "Shift+Tab", "Escape", "Left", "Home", "A", "Alt+1", "Alt+F4", ...: the
// names SDL gives them on X11), from xkbcommon's name of the key's own
// symbol (what the key gives without Shift) and the modifiers held.
#pragma once

#include <string>
#include <string_view>

namespace skarvel::wayland {

std::string key_name(std::string_view keysym, bool shift, bool alt);

}  // namespace skarvel::wayland
