// Real windows on the desktop, through SDL2. The core and the browser include
// this header, so it names no SDL type.
#pragma once

#include <memory>
#include <string>

#include "toolkit/backend.h"
#include "toolkit/pixmap.h"

namespace skarvel {

struct SdlBackendOptions {
    // The window class and icon name the desktop groups and labels our windows by.
    std::string app_name = "SKARVEL";
    // 0xAARRGGBB; copied, so it need not outlive the call. None: no icon.
    const Pixmap* icon = nullptr;
};

// Opens the display. Throws ToolkitError when there is none, or when another
// SDL backend is still alive (SDL keeps its state process-wide).
//
// A WindowId it hands out is SDL's own window ID, so a test that speaks SDL
// can find the window with SDL_GetWindowFromID.
std::unique_ptr<Backend> make_sdl_backend(const SdlBackendOptions& options);

}  // namespace skarvel
