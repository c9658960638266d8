// The Win32 backend: windows, presenting pixels, the pointer's shape, events.
//
//   create_window      roles: main (fixed size, minimise box), utility (tool
//                      window owned by the main one), dialog (owned, centred
//                      on its owner, the owner disabled while it is shown)
//   surface, present   a 32-bit top-down DIB section per window, painted in
//                      place by the canvas; present and WM_PAINT copy from it
//   set_cursor         the system's arrow and hand, kept through WM_SETCURSOR
//   wait_event         the window procedure queues our events; the wait is
//                      MsgWaitForMultipleObjects
//   scale              1, 2 or 3 pixels a window unit, from the main window's
//                      DPI when it is made (the program is aware of each
//                      monitor's DPI); WM_DPICHANGED sets it again
#include "toolkit/win32/win32_backend.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "toolkit/error.h"
#include "toolkit/sdl/backend_scale.h"

namespace skarvel {
namespace {

constexpr const wchar_t* kClassName = win32_window_class;

// Window units to pixels and back; a negative position rounds down.
int pixels(int units, int scale) { return units * scale; }
int units(int pixels, int scale) { return pixels >= 0 ? pixels / scale : -((-pixels + scale - 1) / scale); }

// The DPI calls of Windows 10, looked up so that the program still starts
// where they are missing (it then draws at the system's DPI).
struct DpiCalls {
    UINT(WINAPI* for_window)(HWND) = nullptr;
    BOOL(WINAPI* adjust)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;

    DpiCalls() {
        if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
            for_window = reinterpret_cast<decltype(for_window)>(
                reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
            adjust = reinterpret_cast<decltype(adjust)>(
                reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
        }
    }
};

std::wstring utf16(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), length);
    return out;
}

// The names the SDL backend gives the keys the program knows.
std::string key_name(WPARAM key) {
    switch (key) {
        case VK_RETURN: return "Return";
        case VK_SPACE: return "space";
        case VK_TAB: return "Tab";
        case VK_ESCAPE: return "Escape";
        case VK_LEFT: return "Left";
        case VK_RIGHT: return "Right";
        case VK_UP: return "Up";
        case VK_DOWN: return "Down";
        case VK_HOME: return "Home";
        case VK_END: return "End";
        case VK_PRIOR: return "PageUp";
        case VK_NEXT: return "PageDown";
        case VK_DELETE: return "Delete";
        case VK_BACK: return "Backspace";
        default: break;
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
    if (key >= VK_F1 && key <= VK_F24) return "F" + std::to_string(key - VK_F1 + 1);
    return {};
}

struct WindowState {
    HWND hwnd = nullptr;
    WindowRole role = WindowRole::main;
    WindowId owner = no_window;
    DWORD style = 0;
    DWORD ex_style = 0;
    bool shown_once = false;
    UINT dpi = USER_DEFAULT_SCREEN_DPI;  // of the monitor it is on
    // The pixels: a DIB section selected into its own memory DC.
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ first_bitmap = nullptr;
    std::uint32_t* bits = nullptr;
    Size size;
};

class Win32Backend final : public Backend {
public:
    explicit Win32Backend(const Win32BackendOptions& options) : media_(options.media) {
        instance_ = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &Win32Backend::procedure;
        wc.hInstance = instance_;
        wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
        wc.hIconSm = wc.hIcon;
        wc.hCursor = nullptr;  // WM_SETCURSOR sets ours
        wc.hbrBackground = nullptr;
        wc.lpszClassName = kClassName;
        if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            throw DisplayError("cannot open the display (the window class cannot be registered)");
        cursors_[0] = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        cursors_[1] = LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));  // IDC_HAND
        forced_scale_ = display_scale::forced(std::getenv("SKARVEL_SCALE"));
    }

    ~Win32Backend() override {
        for (auto& [id, w] : windows_) release(w, true);
        UnregisterClassW(kClassName, instance_);
    }

    Media& media() override {
        if (!media_) media_ = make_media();
        return *media_;
    }

    WindowId create_window(const WindowSpec& settings) override {
        WindowState state;
        state.role = settings.role;
        state.owner = settings.owner;
        HWND owner = settings.owner != no_window ? window(settings.owner).hwnd : nullptr;
        switch (settings.role) {
            case WindowRole::main:
                state.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
                break;
            case WindowRole::utility:
                state.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
                state.ex_style = WS_EX_TOOLWINDOW;
                break;
            case WindowRole::dialog:
                state.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
                state.ex_style = WS_EX_DLGMODALFRAME;
                break;
        }
        // Each window takes the DPI its owner is on; the first, the screen's.
        state.dpi = owner ? window(settings.owner).dpi : system_dpi();
        const Size units{std::max(1, settings.client_size.width), std::max(1, settings.client_size.height)};
        const Size client{pixels(units.width, scale_), pixels(units.height, scale_)};
        const RECT frame = frame_for(state, client);
        Point at;
        if (settings.position) {
            at = {pixels(settings.position->x, scale_) + int(frame.left),
                  pixels(settings.position->y, scale_) + int(frame.top)};
        } else {
            // Centred on the owner (a dialog), else on the work area.
            RECT area = work_rect(owner);
            if (owner) GetWindowRect(owner, &area);
            at = {int(area.left + (area.right - area.left - (frame.right - frame.left)) / 2),
                  int(area.top + (area.bottom - area.top - (frame.bottom - frame.top)) / 2)};
            if (owner) {
                const RECT work = work_rect(owner);
                at.x = std::clamp<int>(at.x, work.left, std::max<int>(work.left, work.right - (frame.right - frame.left)));
                at.y = std::clamp<int>(at.y, work.top, std::max<int>(work.top, work.bottom - (frame.bottom - frame.top)));
            }
        }
        const WindowId id = ++last_id_;
        creating_ = id;
        state.hwnd = CreateWindowExW(state.ex_style, kClassName, utf16(settings.title).c_str(), state.style, at.x, at.y,
                                     frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance_,
                                     this);
        creating_ = no_window;
        if (!state.hwnd) throw DisplayError("cannot open the display (a window cannot be made)");
        state.dpi = dpi_of(state.hwnd, state.dpi);
        windows_[id] = state;
        if (!scale_chosen_) {
            // The first window (the main one) settles the scale, from the DPI
            // of the monitor it is on, and is made again at that size.
            scale_chosen_ = true;
            const int scale = choose_scale(windows_[id], units);
            if (scale != scale_) {
                scale_ = scale;
                WindowState& w = windows_[id];
                const RECT f = frame_for(w, {pixels(units.width, scale_), pixels(units.height, scale_)});
                const int width = f.right - f.left, height = f.bottom - f.top;
                if (settings.position) {
                    SetWindowPos(w.hwnd, nullptr, pixels(settings.position->x, scale_) + f.left,
                                 pixels(settings.position->y, scale_) + f.top, width, height,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
                } else {
                    const RECT area = work_rect(w.hwnd);
                    SetWindowPos(w.hwnd, nullptr, area.left + (area.right - area.left - width) / 2,
                                 area.top + (area.bottom - area.top - height) / 2, width, height,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
                }
            }
        }
        return id;
    }

    void destroy_window(WindowId id) override {
        auto it = windows_.find(id);
        if (it == windows_.end()) return;
        release(it->second, true);
        windows_.erase(it);
    }

    void set_visible(WindowId id, bool visible) override {
        WindowState& w = window(id);
        if (visible) {
            if (w.role == WindowRole::dialog && w.owner != no_window) EnableWindow(window(w.owner).hwnd, FALSE);
            // The first show of the main window follows how the program was
            // started (minimised from a shortcut, say).
            ShowWindow(w.hwnd, w.role == WindowRole::main && !w.shown_once ? SW_SHOWDEFAULT : SW_SHOW);
            w.shown_once = true;
            SetForegroundWindow(w.hwnd);
        } else {
            // The owner takes input again before the box goes, so that the
            // focus returns to it and not to another program.
            if (w.role == WindowRole::dialog && w.owner != no_window) EnableWindow(window(w.owner).hwnd, TRUE);
            ShowWindow(w.hwnd, SW_HIDE);
        }
    }

    void set_title(WindowId id, const std::string& utf8) override { SetWindowTextW(window(id).hwnd, utf16(utf8).c_str()); }

    void set_client_size(WindowId id, Size size) override {
        WindowState& w = window(id);
        const RECT frame = frame_for(w, {pixels(std::max(1, size.width), scale_), pixels(std::max(1, size.height), scale_)});
        SetWindowPos(w.hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    Point position(WindowId id) override {
        POINT p{0, 0};
        ClientToScreen(window(id).hwnd, &p);
        return {units(int(p.x), scale_), units(int(p.y), scale_)};
    }

    void set_position(WindowId id, Point at) override {
        WindowState& w = window(id);
        RECT client{};
        GetClientRect(w.hwnd, &client);
        const RECT frame = frame_for(w, {int(client.right), int(client.bottom)});
        SetWindowPos(w.hwnd, nullptr, pixels(at.x, scale_) + frame.left, pixels(at.y, scale_) + frame.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void raise(WindowId id) override {
        HWND h = window(id).hwnd;
        SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(h);
    }

    Size screen_size() override { return {GetSystemMetrics(SM_CXSCREEN) / scale_, GetSystemMetrics(SM_CYSCREEN) / scale_}; }

    // The work area of the main window's monitor.
    Rect work_area() override {
        HWND main = nullptr;
        for (const auto& [id, w] : windows_)
            if (w.role == WindowRole::main) main = w.hwnd;
        const RECT r = work_rect(main);
        return {units(int(r.left), scale_), units(int(r.top), scale_), int(r.right - r.left) / scale_,
                int(r.bottom - r.top) / scale_};
    }

    // The frame the window is sized with (its style's, at its monitor's
    // DPI), rounded up to whole units: a picture fitted to the work area
    // less this makes a window that fits whole.
    Size frame_size(WindowId id) override {
        const RECT f = frame_for(window(id), {0, 0});
        const int width = int(f.right - f.left), height = int(f.bottom - f.top);
        return {(std::max(0, width) + scale_ - 1) / scale_, (std::max(0, height) + scale_ - 1) / scale_};
    }

    int scale() const override { return scale_; }

    WindowSurface surface(WindowId id) override {
        WindowState& w = window(id);
        RECT client{};
        GetClientRect(w.hwnd, &client);
        const Size size{std::max<int>(1, client.right), std::max<int>(1, client.bottom)};
        bool fresh = false;
        if (!w.bits || size.width != w.size.width || size.height != w.size.height) {
            release(w, false);
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = size.width;
            info.bmiHeader.biHeight = -size.height;  // top-down, as the canvas is
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            w.memory = CreateCompatibleDC(nullptr);
            void* bits = nullptr;
            w.bitmap = w.memory ? CreateDIBSection(w.memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
            if (!w.bitmap) {
                release(w, false);
                return {};
            }
            w.first_bitmap = SelectObject(w.memory, w.bitmap);
            w.bits = static_cast<std::uint32_t*>(bits);
            w.size = size;
            fresh = true;
        }
        // GDI may still be drawing into it.
        GdiFlush();
        return {Canvas(w.bits, w.size.width, w.size.height, w.size.width, scale_), fresh};
    }

    void present(WindowId id, const std::vector<Rect>& dirty) override {
        WindowState& w = window(id);
        if (!w.memory) return;
        HDC dc = GetDC(w.hwnd);
        if (!dc) return;
        const Rect bounds{0, 0, w.size.width, w.size.height};
        for (const Rect& d : dirty) {
            const Rect r = Rect{d.x * scale_, d.y * scale_, d.width * scale_, d.height * scale_}.intersect(bounds);
            if (!r.empty()) BitBlt(dc, r.x, r.y, r.width, r.height, w.memory, r.x, r.y, SRCCOPY);
        }
        ReleaseDC(w.hwnd, dc);
    }

    void set_cursor(CursorShape shape) override {
        cursor_ = shape;
        SetCursor(cursors_[shape == CursorShape::hand ? 1 : 0]);
    }

    bool wait_event(Event& event, int timeout_ms) override {
        const ULONGLONG until = GetTickCount64() + ULONGLONG(timeout_ms < 0 ? 0 : timeout_ms);
        for (;;) {
            MSG msg;
            while (events_.empty() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    events_.push_back({EventType::quit});
                    break;
                }
                DispatchMessageW(&msg);
            }
            if (!events_.empty()) {
                event = events_.front();
                events_.pop_front();
                return true;
            }
            DWORD wait = INFINITE;
            if (timeout_ms >= 0) {
                const ULONGLONG now = GetTickCount64();
                if (now >= until) return false;
                wait = DWORD(until - now);
            }
            if (MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT)
                return false;
        }
    }

private:
    // The work area of the monitor `beside` is on (the primary one for none).
    static RECT work_rect(HWND beside) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        const HMONITOR monitor = beside ? MonitorFromWindow(beside, MONITOR_DEFAULTTONEAREST)
                                      : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
        RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
        return r;
    }

    static UINT system_dpi() {
        UINT dpi = USER_DEFAULT_SCREEN_DPI;
        if (HDC screen = GetDC(nullptr)) {
            dpi = UINT(GetDeviceCaps(screen, LOGPIXELSX));
            ReleaseDC(nullptr, screen);
        }
        return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
    }

    UINT dpi_of(HWND hwnd, UINT otherwise) const {
        const UINT dpi = dpi_calls_.for_window ? dpi_calls_.for_window(hwnd) : 0;
        return dpi > 0 ? dpi : otherwise;
    }

    // SKARVEL_SCALE when set; else from the DPI of the main window's
    // monitor, and never so large that the main window (frame and all) does
    // not fit in that monitor's work area.
    int choose_scale(const WindowState& main, Size units) const {
        if (forced_scale_) return *forced_scale_;
        int scale = display_scale::for_dpi(double(main.dpi));
        const RECT area = work_rect(main.hwnd);
        for (; scale > 1; --scale) {
            const RECT f = frame_for(main, {pixels(units.width, scale), pixels(units.height, scale)});
            if (f.right - f.left <= area.right - area.left && f.bottom - f.top <= area.bottom - area.top) break;
        }
        return scale;
    }

    // The window's rectangle around a client area of `size` pixels at 0,0,
    // its frame as thick as its monitor's DPI makes it.
    RECT frame_for(const WindowState& w, Size size) const {
        RECT r{0, 0, size.width, size.height};
        if (!dpi_calls_.adjust || !dpi_calls_.adjust(&r, w.style, FALSE, w.ex_style, w.dpi))
            AdjustWindowRectEx(&r, w.style, FALSE, w.ex_style);
        return r;
    }

    // The window moved to a monitor of another DPI, or that monitor's DPI
    // changed. The main window takes the scale for it, at the place the
    // system suggests (the size is the window's own units at that scale);
    // the other windows follow it at their places. Every window is painted
    // again.
    void dpi_changed(HWND hwnd, UINT dpi, const RECT& suggested) {
        const WindowId id = id_of(hwnd);
        if (id == no_window) return;
        WindowState& changed = windows_[id];
        const int before = scale_;
        changed.dpi = dpi;
        if (changed.role == WindowRole::main) {
            RECT client{};
            GetClientRect(hwnd, &client);
            const Size units{std::max(1, int(client.right) / before), std::max(1, int(client.bottom) / before)};
            if (!forced_scale_) {
                scale_ = display_scale::for_dpi(double(dpi));
                // Fitted to the work area of the monitor it is going to.
                const HMONITOR monitor = MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST);
                MONITORINFO info{};
                info.cbSize = sizeof info;
                if (monitor && GetMonitorInfoW(monitor, &info)) {
                    for (; scale_ > 1; --scale_) {
                        const RECT f = frame_for(changed, {pixels(units.width, scale_), pixels(units.height, scale_)});
                        if (f.right - f.left <= info.rcWork.right - info.rcWork.left &&
                            f.bottom - f.top <= info.rcWork.bottom - info.rcWork.top)
                            break;
                    }
                }
            }
            const RECT f = frame_for(changed, {pixels(units.width, scale_), pixels(units.height, scale_)});
            SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, f.right - f.left, f.bottom - f.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            // Its client area stays as many pixels as the scale makes it;
            // the frame is the new monitor's.
            RECT client{};
            GetClientRect(hwnd, &client);
            const RECT f = frame_for(changed, {int(client.right), int(client.bottom)});
            SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, f.right - f.left, f.bottom - f.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (scale_ != before) {
            for (auto& [other_id, w] : windows_) {
                if (w.hwnd == hwnd || !w.hwnd) continue;
                RECT client{}, outer{};
                GetClientRect(w.hwnd, &client);
                GetWindowRect(w.hwnd, &outer);
                const Size size{pixels(std::max(1, int(client.right) / before), scale_),
                                pixels(std::max(1, int(client.bottom) / before), scale_)};
                const RECT f = frame_for(w, size);
                SetWindowPos(w.hwnd, nullptr, outer.left, outer.top, f.right - f.left, f.bottom - f.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        for (auto& [other_id, w] : windows_)
            if (w.hwnd) events_.push_back({EventType::expose, other_id, 0, 0, {}});
    }

    WindowState& window(WindowId id) {
        auto it = windows_.find(id);
        if (it == windows_.end()) throw ToolkitError("no such window");
        return it->second;
    }

    WindowId id_of(HWND hwnd) const {
        for (const auto& [id, w] : windows_)
            if (w.hwnd == hwnd) return id;
        return no_window;
    }

    static void release(WindowState& w, bool destroy) {
        if (w.memory) {
            if (w.first_bitmap) SelectObject(w.memory, w.first_bitmap);
            DeleteDC(w.memory);
        }
        if (w.bitmap) DeleteObject(w.bitmap);
        w.memory = nullptr;
        w.bitmap = nullptr;
        w.first_bitmap = nullptr;
        w.bits = nullptr;
        w.size = {};
        if (destroy && w.hwnd) {
            DestroyWindow(w.hwnd);
            w.hwnd = nullptr;
        }
    }

    void push(HWND hwnd, EventType type, int x = 0, int y = 0, std::string key = {}) {
        const WindowId id = id_of(hwnd);
        if (id == no_window) return;
        events_.push_back({type, id, x, y, std::move(key)});
    }

    LRESULT handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(hwnd, &ps);
                const WindowId id = id_of(hwnd);
                auto it = windows_.find(id);
                if (it != windows_.end() && it->second.memory) {
                    const RECT& r = ps.rcPaint;
                    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, it->second.memory, r.left, r.top,
                           SRCCOPY);
                } else {
                    push(hwnd, EventType::expose);
                }
                EndPaint(hwnd, &ps);
                return 0;
            }
            case WM_ERASEBKGND: return 1;
            case WM_SETCURSOR:
                if (LOWORD(lparam) == HTCLIENT) {
                    SetCursor(cursors_[cursor_ == CursorShape::hand ? 1 : 0]);
                    return TRUE;
                }
                break;
            case WM_MOUSEMOVE:
                push(hwnd, EventType::pointer_move, units(GET_X_LPARAM(lparam), scale_), units(GET_Y_LPARAM(lparam), scale_));
                return 0;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                SetCapture(hwnd);
                push(hwnd, EventType::button_down, units(GET_X_LPARAM(lparam), scale_), units(GET_Y_LPARAM(lparam), scale_));
                return 0;
            case WM_LBUTTONUP:
                ReleaseCapture();
                push(hwnd, EventType::button_up, units(GET_X_LPARAM(lparam), scale_), units(GET_Y_LPARAM(lparam), scale_));
                return 0;
            case WM_DPICHANGED:
                dpi_changed(hwnd, LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
                return 0;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
            case WM_KEYUP:
            case WM_SYSKEYUP: {
                const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
                // A held key would press the focused button again and again.
                if (down && (lparam & (1 << 30))) return 0;
                std::string name = key_name(wparam);
                if (!name.empty()) {
                    if (GetKeyState(VK_MENU) < 0) name = "Alt+" + name;
                    else if (wparam == VK_TAB && GetKeyState(VK_SHIFT) < 0) name = "Shift+Tab";
                    push(hwnd, down ? EventType::key_down : EventType::key_up, 0, 0, name);
                }
                // Alt+F4 and the window menu stay the system's.
                if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) break;
                return 0;
            }
            case WM_GETOBJECT:
                if (object_requests_) {
                    const WindowId id = id_of(hwnd);
                    if (id != no_window)
                        if (const std::intptr_t answer = object_requests_(id, wparam, lparam)) return answer;
                }
                break;
            case WM_CLOSE: push(hwnd, EventType::close_request); return 0;
            case WM_QUERYENDSESSION: return TRUE;
            case WM_ENDSESSION:
                if (wparam) events_.push_back({EventType::quit});
                return 0;
            default: break;
        }
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
        return self->handle(hwnd, message, wparam, lparam);
    }

public:
    ObjectRequestHandler object_requests_;
    HWND hwnd_of(WindowId id) const {
        auto it = windows_.find(id);
        return it == windows_.end() ? nullptr : it->second.hwnd;
    }

private:
    HINSTANCE instance_ = nullptr;
    std::shared_ptr<Media> media_;
    std::map<WindowId, WindowState> windows_;
    std::deque<Event> events_;
    WindowId last_id_ = no_window;
    WindowId creating_ = no_window;
    HCURSOR cursors_[2] = {};
    CursorShape cursor_ = CursorShape::arrow;
    DpiCalls dpi_calls_;
    std::optional<int> forced_scale_;
    int scale_ = 1;  // pixels per window unit
    bool scale_chosen_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_win32_backend(const Win32BackendOptions& options) {
    return std::make_unique<Win32Backend>(options);
}

void set_object_request_handler(Backend& backend, ObjectRequestHandler handler) {
    if (auto* win32 = dynamic_cast<Win32Backend*>(&backend)) win32->object_requests_ = std::move(handler);
}

void* native_window(Backend& backend, WindowId window) {
    auto* win32 = dynamic_cast<Win32Backend*>(&backend);
    return win32 ? win32->hwnd_of(window) : nullptr;
}

}  // namespace skarvel
