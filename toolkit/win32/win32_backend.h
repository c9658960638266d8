// Real windows on Windows, through USER32 and GDI. The core and the program
// include this header, so it names no Windows type.
#pragma once

#include <cstdint>
#include <functional>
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

// Answers WM_GETOBJECT for our windows (assistive technologies asking for a
// window's objects): given the window and the message's wparam and lparam,
// the result to give back, or 0 for the system's own answer.
using ObjectRequestHandler = std::function<std::intptr_t(WindowId, std::uintptr_t, std::intptr_t)>;
void set_object_request_handler(Backend& backend, ObjectRequestHandler handler);
// The window's handle (an HWND), for what is told about it; null if none.
void* native_window(Backend& backend, WindowId window);

}  // namespace skarvel
