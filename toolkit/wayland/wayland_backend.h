// Windows on a Wayland display of our own making: xdg-shell toplevels whose
// pixels go to the compositor through shared memory (wl_shm), with no
// OpenGL or EGL anywhere. Wayland's client library and xkbcommon are opened
// at run time (calls.h).
#pragma once

#include <memory>
#include <string>

#include "toolkit/backend.h"

namespace skarvel {

struct WaylandBackendOptions {
    // The app_id the desktop groups our windows by.
    std::string app_name = "SKARVEL";
    // The decoders, made beforehand; made when first needed if none.
    std::shared_ptr<Media> media;
};

// The backend on the display the environment names (WAYLAND_DISPLAY, else
// the usual socket), or null when there is none to use; then `why_not`
// says why, in the words of the display message ("WAYLAND_DISPLAY=wayland-1
// needs libwayland-client.so.0, which is not installed", "no Wayland
// display at ...", what the compositor lacks).
std::unique_ptr<Backend> open_wayland_backend(const WaylandBackendOptions& options, std::string& why_not);

}  // namespace skarvel
