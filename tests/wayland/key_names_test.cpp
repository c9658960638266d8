// The keys the browser and the window layer act on, named on Wayland as on
// X11: from xkbcommon's name of the key's own symbol and the modifiers held.
#include "toolkit/wayland/key_names.h"

#include <gtest/gtest.h>

namespace skarvel::wayland {
namespace {

struct Case {
    const char* keysym;
    bool shift, alt;
    const char* named;
};

TEST(WaylandKeyNames, AsTheProgramKnowsThem) {
    const Case cases[] = {
        {"Return", false, false, "Return"},   {"KP_Enter", false, false, "Return"},
        {"Return", false, true, "Return"},    {"space", false, false, "space"},
        {"Escape", false, false, "Escape"},   {"Tab", false, false, "Tab"},
        {"Tab", true, false, "Shift+Tab"},    {"ISO_Left_Tab", true, false, "Shift+Tab"},
        {"Left", false, false, "Left"},       {"Right", false, false, "Right"},
        {"Up", false, false, "Up"},           {"Down", false, false, "Down"},
        {"Home", false, false, "Home"},       {"End", false, false, "End"},
        {"KP_Home", false, false, "Home"},    {"KP_Down", false, false, "Down"},
        {"Prior", false, false, "PageUp"},    {"Next", false, false, "PageDown"},
        {"1", false, true, "Alt+1"},          {"5", false, true, "Alt+5"},
        {"F4", false, true, "Alt+F4"},        {"a", false, false, "A"},
        {"a", true, true, "Alt+A"},           {"1", false, false, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_name(c.keysym, c.shift, c.alt), c.named)
            << c.keysym << (c.shift ? " with Shift" : "") << (c.alt ? " with Alt" : "");
}

}  // namespace
}  // namespace skarvel::wayland
