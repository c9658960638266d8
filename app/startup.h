// The program's start-up: the application's title, the browser window (the
// main window) and the hidden picture window, in that order.
#pragma once

#include "toolkit/application.h"
#include "toolkit/pixmap.h"

namespace skarvel {

inline constexpr const char* application_title = "SKARVEL";

void create_program_windows(Application& app);

// The windows' 64-pixel icon, stored as plain pixels so that nothing is
// decoded for it at start-up; empty if the stored pixels are missing.
Pixmap window_icon();

}  // namespace skarvel
