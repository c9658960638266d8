// The browser window's definition as data: one row per control, in creation
// (and drawing) order. TForm1 turns the rows into controls at start-up.
#pragma once

#include <vector>

#include "browser/shape.h"
#include "toolkit/control.h"
#include "toolkit/geometry.h"
#include "toolkit/media.h"

namespace skarvel {

class TForm1;
using Handler = void (TForm1::*)();

struct ControlRow {
    const char* name = "";
    ControlKind kind = ControlKind::image;
    Rect bounds;
    bool visible = true;
    bool hand = false;
    const char* stored_picture = nullptr;  // image: the stored picture's file name
    bool auto_size = false;
    const char* text = "";                 // label or button caption (UTF-8)
    FontSpec font{"Arial", -13};
    Alignment alignment = Alignment::left;
    bool center_vertically = false;
    bool word_wrap = false;
    bool opaque = false;
    Color background = colors::button_face;
    Handler click = nullptr;
    Handler pointer_move = nullptr;
};

inline constexpr int slot_count = shape::slot_count;
// Slot i (1..8) lies at 18, 161 + 30 (i - 1).
inline constexpr Rect slot_bounds(int i) {
    return {18, 161 + 30 * (i - 1), shape::slot_size.width, shape::slot_size.height};
}

inline constexpr Size browser_client_size{shape::window_size.width, shape::window_size.height};

const std::vector<ControlRow>& browser_definition();

}  // namespace skarvel
