// The pointer's two shapes, drawn from our own pixels: a Wayland client
// shows its own cursor, and a cursor theme is not on every machine (nor
// does the program need one).
#pragma once

#include "toolkit/backend.h"
#include "toolkit/pixmap.h"

namespace skarvel::wayland {

struct CursorImage {
    Pixmap pixels;  // 0xAARRGGBB, premultiplied (every pixel is opaque or clear)
    Point hotspot;  // in the pixmap's pixels
};

// `scale` pixels for each pixel of the drawing.
CursorImage cursor_image(CursorShape shape, int scale);

}  // namespace skarvel::wayland
