// The Windows floor that start-up is measured against (bench/startup-windows.sh):
// the least a Win32 program does to show the browser's window with content.
// It decodes the background picture through WIC, as the program does, opens an
// 800 x 432 window, paints the picture and a line of text with GDI, and
// leaves after that first paint, as skarvel_first_frame.exe does.
//
//   skarvel_floor.exe PICTURE.jpg
#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <cstdint>
#include <vector>

#include "start_marks.h"

namespace {

// Decodes one picture into a global buffer, opens a centred window and leaves once the first
// WM_PAINT has drawn the buffer and a line of text. wWinMain fills the pixels, their size and the
// font before it makes the window, because the window procedure reads them from these globals. The
// procedure answers through painted, which ends the message loop. Marks between the steps divide
// up the elapsed time.
std::vector<std::uint32_t> pixels;
UINT width = 0, height = 0;
HFONT font = nullptr;
bool painted = false;

// Each step runs only if the one before succeeded, so hr keeps the first failure. The pointers
// start null, so the releases at the end skip whatever was not made.
bool decode(const wchar_t* path) {
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr))
        hr = factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, &decoder);
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(hr)) hr = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr))
        hr = converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr)) hr = converter->GetSize(&width, &height);
    if (SUCCEEDED(hr)) {
        pixels.resize(std::size_t(width) * height);
        // Rows are packed with no padding: an 800 x 432 picture has a stride of 3200 bytes and
        // takes 1,382,400 in all.
        hr = converter->CopyPixels(nullptr, width * 4, UINT(pixels.size() * 4), reinterpret_cast<BYTE*>(pixels.data()));
    }
    if (converter) converter->Release();
    if (frame) frame->Release();
    if (decoder) decoder->Release();
    if (factory) factory->Release();
    return SUCCEEDED(hr);
}

LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = LONG(width);
            // A negative height means the top row comes first, the order in which WIC delivers the
            // rows; a positive one would show the picture upside down.
            info.bmiHeader.biHeight = -LONG(height);
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
            SelectObject(dc, font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(255, 255, 255));
            TextOutW(dc, 400, 160, L"Pirmas \u017Eaidimas", 15);
            EndPaint(hwnd, &ps);
            // GDI may batch drawing calls; flushing first keeps them from being left out of the
            // "painted" time.
            GdiFlush();
            skarvel::start_marks::mark("painted");
            painted = true;
            PostQuitMessage(0);
            return 0;
        }
        // Claims the background is erased, so nothing is filled in before the picture is drawn.
        case WM_ERASEBKGND: return 1;
        default: return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int show) {
    skarvel::start_marks::mark("main");
    // COM must be initialised on this thread before decode creates the WIC factory.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (!decode(command_line)) {
        std::fprintf(stderr, "skarvel_floor: cannot decode %ls\n", command_line);
        return 1;
    }
    skarvel::start_marks::mark("decoded");
    font = CreateFontW(-19, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, BALTIC_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = L"SkarvelFloor";
    RegisterClassExW(&wc);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT r{0, 0, 800, 432};
    // Grows the 800 x 432 client area by the frame and caption. Left and top go negative, so the
    // outer size is taken as differences.
    AdjustWindowRectEx(&r, style, FALSE, 0);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"floor", style, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                                (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    skarvel::start_marks::mark("windows");
    ShowWindow(hwnd, show);
    skarvel::start_marks::mark("shown");
    // Sends WM_PAINT straight to the procedure, so painted is normally set before the loop below,
    // which then takes no message.
    UpdateWindow(hwnd);
    MSG msg;
    while (!painted && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    std::puts("painted");
    return 0;
}
