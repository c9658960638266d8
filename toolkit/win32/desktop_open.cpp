// Opening a target from the catalogue through the Windows shell: the verb
// "open" of ShellExecuteW, from the current directory, which follows the
// shell's own rules (programs run, documents open in their program, web
// addresses in the browser). The browser window owns what the shell shows
// (an installer's elevation prompt comes up in front of it, not behind),
// and the started program is shown as it asks for itself (SW_SHOW). The target's bytes become UTF-16 explicitly
// (UTF-8 when valid, else Windows-1257), never through the ANSI code page.
// The shell's refusals are said in the words the Linux opener uses.
#include "toolkit/desktop_open.h"

#include <windows.h>
#include <shellapi.h>

#include <iterator>
#include <string>
#include <string_view>

#include "catalogue/native/native_files.h"
#include "toolkit/error.h"
#include "toolkit/win32/win32_backend.h"

namespace skarvel {
namespace {

BOOL CALLBACK find_browser(HWND hwnd, LPARAM found) {
    wchar_t name[32];
    const int length = GetClassNameW(hwnd, name, int(std::size(name)));
    if (length > 0 && std::wstring_view(name, std::size_t(length)) == win32_window_class &&
        !GetWindow(hwnd, GW_OWNER)) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The program's main window: the window of ours on this thread that no other
// window owns. None in a program without windows (the tool).
HWND browser_window() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &find_browser, reinterpret_cast<LPARAM>(&found));
    return found;
}

class ShellOpener final : public DesktopOpener {
public:
    using Execute = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

    // The shell's library is loaded when the first target is opened: loaded
    // at start it would cost every start more than all the others.
    static Execute shell_execute() {
        static const Execute execute = [] {
            const HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            return shell ? reinterpret_cast<Execute>(reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteW")))
                         : nullptr;
        }();
        if (!execute) throw ToolkitError("Cannot start programs: the Windows shell (shell32.dll) cannot be loaded");
        return execute;
    }

    void open(const std::string& target) override {
        if (target.empty() || target == "none") return;
        if (target.find('\0') != std::string::npos) throw ToolkitError("Cannot open file " + target);
        const std::wstring wide = native::path_from_bytes(target).native();
        const auto result = reinterpret_cast<INT_PTR>(
            shell_execute()(browser_window(), L"open", wide.c_str(), nullptr, nullptr, SW_SHOW));
        if (result > 32) return;
        switch (result) {
            case 0:
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND: throw ToolkitError("Cannot open file " + target);
            case SE_ERR_NOASSOC:
            case SE_ERR_ASSOCINCOMPLETE:
                throw ToolkitError("No program to open " + target + ": none is set for this kind of file");
            case SE_ERR_ACCESSDENIED: throw ToolkitError("Cannot start " + target + ": Permission denied");
            case ERROR_BAD_FORMAT: throw ToolkitError("Cannot start " + target + ": Exec format error");
            case SE_ERR_OOM: throw ToolkitError("Cannot start " + target + ": Cannot allocate memory");
            default: throw ToolkitError("Cannot start " + target + " (the shell's error " + std::to_string(result) + ")");
        }
    }

    // The shell reports everything at once.
    std::vector<OpenFailure> collect_failures() override { return {}; }
};

}  // namespace

std::unique_ptr<DesktopOpener> make_desktop_opener() { return std::make_unique<ShellOpener>(); }

}  // namespace skarvel
