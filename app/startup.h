// The program's start-up: the application's title, the browser window (the
// main window) and the hidden picture window, in that order.
#pragma once

#include "toolkit/application.h"

namespace skarvel {

inline constexpr const char* application_title = "SKARVEL";

void create_program_windows(Application& app);

}  // namespace skarvel
