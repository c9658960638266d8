// Real windows on Windows, through USER32 and GDI. The core and the program
// include this header, so it names no Windows type.
#pragma once

#include <memory>
#include <string>

#include "toolkit/backend.h"

namespace skarvel {

// The class of every window the backend makes. The browser window is the
// one of them that has no owner; the shell's opener finds it by that.
inline constexpr wchar_t win32_window_class[] = L"Skarvel";

struct Win32BackendOptions {
    // The text and picture decoders, made beforehand so that they can be put
    // to work while the windows are made; made when first needed if none.
    std::shared_ptr<Media> media;
};

// Registers the window class. The windows get the program's icon from its
// resources (app/skarvel.rc).
std::unique_ptr<Backend> make_win32_backend(const Win32BackendOptions& options);

}  // namespace skarvel
