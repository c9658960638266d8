// The program's start-up: the application's title, the browser window (the
// main window) and the hidden picture window, in that order.
#pragma once

#include <future>
#include <memory>

#include "toolkit/application.h"
#include "toolkit/media.h"
#include "toolkit/pixmap.h"
#include "toolkit/platform.h"

namespace skarvel {

inline constexpr const char* application_title = "SKARVEL";

void create_program_windows(Application& app);

// Opening the display is mostly waiting for the X server. Meanwhile other
// threads decode the browser window's pictures and look up and open its
// fonts, then let go of the system's font list. `media` must not be used until the future is ready; the future's
// destructor waits for the thread, which uses `platform` until then.
std::future<void> prepare_in_background(Platform& platform, std::shared_ptr<Media> media);

// The windows' 64-pixel icon, stored as plain pixels so that nothing is
// decoded for it at start-up; empty if the stored pixels are missing.
Pixmap window_icon();

}  // namespace skarvel
