#include "toolkit/wayland/key_names.h"

#include <map>

namespace skarvel::wayland {

std::string key_name(std::string_view keysym, bool shift, bool alt) {
    if (keysym == "Return" || keysym == "KP_Enter") return "Return";
    if (keysym == "space" || keysym == "Escape") return std::string(keysym);
    // Shift+Tab goes back.
    if (keysym == "Tab" || keysym == "ISO_Left_Tab") return shift ? "Shift+Tab" : "Tab";
    static const std::map<std::string_view, std::string_view> renamed = {
        {"Prior", "PageUp"},   {"Next", "PageDown"},   {"BackSpace", "Backspace"}, {"KP_Up", "Up"},
        {"KP_Down", "Down"},   {"KP_Left", "Left"},    {"KP_Right", "Right"},      {"KP_Home", "Home"},
        {"KP_End", "End"},     {"KP_Prior", "PageUp"}, {"KP_Next", "PageDown"},    {"Delete", "Delete"}};
    std::string name(keysym);
    if (auto it = renamed.find(keysym); it != renamed.end()) name = it->second;
    // Letters by their capital, as printed on the key.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') name[0] = char(name[0] - 'a' + 'A');
    // Alt+1 and the like name their modifier: they are other keys to us.
    return alt ? "Alt+" + name : name;
}

}  // namespace skarvel::wayland
