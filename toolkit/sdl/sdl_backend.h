// Real windows on the desktop, through SDL2. The core and the browser include
// this header, so it names no SDL type.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/pixmap.h"

namespace skarvel {

struct SdlBackendOptions {
    // The window class and icon name the desktop groups and labels our windows by.
    std::string app_name = "SKARVEL";
    // 0xAARRGGBB; copied, so it need not outlive the call. None: no icon.
    const Pixmap* icon = nullptr;
    // The text and picture decoders, made beforehand so that they can be put
    // to work while the display opens; made when first needed if none.
    std::shared_ptr<Media> media;
    // Only an X11 or Wayland display will do: SDL's offscreen and dummy
    // drivers, which it falls back on when it reaches neither, are refused.
    // The program sets this; tests that run on the dummy driver do not.
    bool real_display = false;
    // X11 alone: Wayland is drawn on by our own backend (toolkit/wayland/),
    // and `wayland_failure` says why it was not (empty: not tried).
    bool x11_only = false;
    std::string wayland_failure;
};

// The environment SDL and Xlib read while the display opens: the class the
// desktop groups our windows by, no compose table, and no session bus
// started where there is none. Set for the life of
// this object (what the user has set stays as it is) and unset after, so
// that programs started from the browser do not inherit any of it; the
// backend makes one around opening the display when the program has not.
// setenv is not safe while another thread reads the environment: make it
// before starting any thread and end it when only one is left.
class SdlStartEnvironment {
public:
    explicit SdlStartEnvironment(const std::string& app_name);
    ~SdlStartEnvironment();
    SdlStartEnvironment(const SdlStartEnvironment&) = delete;
    SdlStartEnvironment& operator=(const SdlStartEnvironment&) = delete;

private:
    std::vector<const char*> set_;
};

// Opens the display. Throws ToolkitError "cannot open the display (...)"
// when there is none, or when another
// SDL backend is still alive (SDL keeps its state process-wide).
//
// A WindowId it hands out is SDL's own window ID, so a test that speaks SDL
// can find the window with SDL_GetWindowFromID.
std::unique_ptr<Backend> make_sdl_backend(const SdlBackendOptions& options);

}  // namespace skarvel
