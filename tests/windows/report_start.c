/* An installer that only says how it was started: into report-start.txt in
   its current folder it writes the show command its starter asked for (from
   its start-up information), its command line, and the handle of the
   Skarvel window that no other window owns (the browser), if one is open. */
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

static BOOL CALLBACK find_browser(HWND hwnd, LPARAM found) {
    wchar_t name[32];
    if (GetClassNameW(hwnd, name, 32) && wcscmp(name, L"Skarvel") == 0 && !GetWindow(hwnd, GW_OWNER)) {
        *(HWND*)found = hwnd;
        return FALSE;
    }
    return TRUE;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show) {
    (void)instance;
    (void)previous;
    (void)show;
    STARTUPINFOW start;
    GetStartupInfoW(&start);
    HWND browser = NULL;
    EnumWindows(find_browser, (LPARAM)&browser);
    FILE* out = _wfopen(L"report-start.txt.part", L"w");
    if (!out) return 1;
    if (start.dwFlags & STARTF_USESHOWWINDOW)
        fprintf(out, "show=%u\n", (unsigned)start.wShowWindow);
    else
        fprintf(out, "show=none\n");
    fprintf(out, "browser=%p\n", (void*)browser);
    fprintf(out, "arguments=%ls\n", command_line);
    fclose(out);
    /* Whole or not at all, for the test that waits for it. */
    return MoveFileExW(L"report-start.txt.part", L"report-start.txt", MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
