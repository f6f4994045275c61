// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows backend's picture: a window of its own, the display memory as a 256-colour DIB
// stretched onto it with GDI at the picture's place (layout.h), the border around it, and
// fullscreen.
#include <algorithm>
#include <cstring>
#include <string>

#include "backend.h"
#include "platform/shared/layout.h"
#include "platform/utf16.h"

namespace {

constexpr const wchar_t* WINDOW_CLASS = L"ktotam";

// The title, with the alphabet the letter keys give and the notice.
std::wstring title() {
    return utf8_to_utf16<std::wstring>(
        window_title(key_shows_russian(backend.keyboard), backend.notice, backend.away.away()));
}

// The helpers' strip as the window shows it: a 24-bit DIB, whose pixels are blue, green, red.
struct StripBitmap {
    BITMAPINFOHEADER header{};
    uint8_t bgr[PLATFORM_STRIP_BYTES] = {};
};
StripBitmap stripBitmap;
uint8_t shownStrip[PLATFORM_STRIP_BYTES] = {};

bool strip_changed() {
    return strip.shown && std::memcmp(shownStrip, strip.rgb, PLATFORM_STRIP_BYTES) != 0;
}

// The strip under the picture at p, its rows scaled as the picture's are.
void present_strip(HDC dc, const PictureRect& p) {
    std::memcpy(shownStrip, strip.rgb, PLATFORM_STRIP_BYTES);
    for (int i = 0; i < PLATFORM_STRIP_BYTES; i += 3) {
        stripBitmap.bgr[i] = strip.rgb[i + 2];
        stripBitmap.bgr[i + 1] = strip.rgb[i + 1];
        stripBitmap.bgr[i + 2] = strip.rgb[i];
    }
    BITMAPINFOHEADER& h = stripBitmap.header;
    h.biSize = sizeof h;
    h.biWidth = PLATFORM_WIDTH;
    h.biHeight = -PLATFORM_STRIP_HEIGHT; // top row first
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    StretchDIBits(dc, p.x, p.y + p.h, p.w, PLATFORM_STRIP_HEIGHT * p.h / PLATFORM_HEIGHT, 0, 0,
                  PLATFORM_WIDTH, PLATFORM_STRIP_HEIGHT, stripBitmap.bgr,
                  reinterpret_cast<const BITMAPINFO*>(&h), DIB_RGB_COLORS, SRCCOPY);
}

void present(HDC dc) {
    RECT client;
    GetClientRect(backend.window, &client);
    int w = client.right, h = client.bottom;
    // An RGBQUAD is 0x00RRGGBB read as a 32-bit number.
    static_assert(sizeof(RGBQUAD) == sizeof(uint32_t));
    uint32_t rgb[256];
    dac_to_rgb(vga.dac, rgb);
    std::memcpy(backend.bitmap.colours, rgb, sizeof rgb);
    // The area around the picture is the border, in its palette colour, as the VGA showed it;
    // in the text mode the window is black.
    uint32_t border = vga.graphics ? rgb[vga.border] : 0;
    HBRUSH brush = CreateSolidBrush(RGB(border >> 16, (border >> 8) & 0xFF, border & 0xFF));
    PictureRect p = picture_rect(w, h, strip.shown ? PLATFORM_STRIP_HEIGHT : 0);
    RECT bands[4] = {{0, 0, w, p.y},
                     {0, p.y + p.h, w, h},
                     {0, p.y, p.x, p.y + p.h},
                     {p.x + p.w, p.y, w, p.y + p.h}};
    for (const RECT& band : bands)
        if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, brush);
    if (vga.graphics) {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, p.x, p.y, p.w, p.h, 0, 0, PLATFORM_WIDTH, PLATFORM_HEIGHT, vga.display,
                      reinterpret_cast<const BITMAPINFO*>(&backend.bitmap), DIB_RGB_COLORS,
                      SRCCOPY);
        if (strip.shown) present_strip(dc, p);
    } else {
        RECT picture{p.x, p.y, p.x + p.w, p.y + p.h};
        FillRect(dc, &picture, brush);
    }
    DeleteObject(brush);
    backend.shown.take(vga);
    backend.needRedraw = false;
}

// The system's calls of DPI, looked up where it has them (Windows 10 1607 on; Wine has them).
template <class Call> Call user32_call(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                  : nullptr;
}

// The window's frame at the DPI: how much wider and taller the window is than its inside.
SIZE frame_at(DWORD style, UINT dpi) {
    RECT r{0, 0, 0, 0};
    auto adjust =
        user32_call<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (!adjust || !adjust(&r, style, FALSE, 0, dpi)) AdjustWindowRect(&r, style, FALSE);
    return {r.right - r.left, r.bottom - r.top};
}

// Sizes the new window for its monitor: as the first window on Linux at 96 DPI, scaled with
// the monitor's DPI in whole multiples, centred in the monitor's work area (the screen less
// the taskbar) and inside it.
void place_first_window(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    const RECT& work = monitor.rcWork;
    UINT dpi = dpi_of(window);
    SIZE frame = frame_at(WS_OVERLAPPEDWINDOW, dpi);
    WindowSize inside = first_window_size(static_cast<int>(dpi), work.right - work.left - frame.cx,
                                          work.bottom - work.top - frame.cy);
    int w = inside.w + frame.cx, h = inside.h + frame.cy;
    int x = work.left + std::max(0L, (work.right - work.left - w) / 2);
    int y = work.top + std::max(0L, (work.bottom - work.top - h) / 2);
    SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// One of the ways the window is put away began or ended: the title says so.
void note_away(bool& way, bool now) {
    if (way == now) return;
    way = now;
    update_title();
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        platform_exit(0, true);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        present(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        note_away(backend.away.minimised, wParam == SIZE_MINIMIZED);
        backend.needRedraw = true;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_SHOWWINDOW:
        note_away(backend.away.hidden, wParam == FALSE);
        break;
    case WM_ACTIVATE:
        note_away(backend.away.unfocused, LOWORD(wParam) == WA_INACTIVE);
        break;
    case WM_GETMINMAXINFO: {
        SIZE frame = frame_at(WS_OVERLAPPEDWINDOW, dpi_of(window));
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {PLATFORM_WIDTH + frame.cx, PICTURE_ASPECT_HEIGHT + frame.cy};
        return 0;
    }
    case WM_DPICHANGED: {
        // Moved to a monitor of another DPI: the size the system suggests keeps the window as
        // large to the eye; the picture is scaled anew to the new inside, in whole numbers.
        if (!backend.fullscreen) {
            const RECT& r = *reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        backend.needRedraw = true;
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        bool altF4 = message == WM_SYSKEYDOWN && wParam == VK_F4;
        if (altF4) break;
        on_key_down(wParam, lParam);
        return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        on_key_up(lParam);
        return 0;
    case WM_CHAR:
        on_char(wParam);
        return 0;
    case WM_SYSCHAR:
        return 0; // Alt with a key: no beep, no menu
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void open_window() {
    if (backend.window || backend.windowFailed) return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = WINDOW_CLASS;
    RegisterClassExW(&wc);
    backend.window = CreateWindowExW(
        0, WINDOW_CLASS, title().c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
        2 * PLATFORM_WIDTH, 2 * PICTURE_ASPECT_HEIGHT, nullptr, nullptr, instance, nullptr);
    if (!backend.window) {
        backend.windowFailed = true;
        platform_console_line("ktotam: the window cannot be opened", true);
        platform_exit(1, true);
    }
    place_first_window(backend.window);
    ShowWindow(backend.window, SW_SHOW);
    if (backend.startFullscreen) toggle_fullscreen();
    UpdateWindow(backend.window);
}

} // namespace

UINT dpi_of(HWND window) {
    if (auto get = user32_call<UINT(WINAPI*)(HWND)>("GetDpiForWindow")) {
        if (UINT dpi = get(window)) return dpi;
    }
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void update_title() {
    if (backend.window) SetWindowTextW(backend.window, title().c_str());
}

void toggle_fullscreen() {
    HWND window = backend.window;
    if (!window) return;
    if (!backend.fullscreen) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        backend.placement.length = sizeof backend.placement;
        if (!GetWindowPlacement(window, &backend.placement) ||
            !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
            return;
        SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        const RECT& r = monitor.rcMonitor;
        SetWindowPos(window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        backend.fullscreen = true;
    } else {
        SetWindowLongPtrW(window, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        SetWindowPlacement(window, &backend.placement);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        backend.fullscreen = false;
    }
    backend.needRedraw = true;
}

void refresh() {
    // A minimised window shows nothing: its picture is drawn when it is shown again (WM_PAINT).
    if (!backend.window || IsIconic(backend.window)) return;
    if (!backend.needRedraw && !backend.shown.differs(vga) && !strip_changed()) return;
    HDC dc = GetDC(backend.window);
    present(dc);
    ReleaseDC(backend.window, dc);
}

void start_video() {
    backend.bitmap.header.biSize = sizeof(BITMAPINFOHEADER);
    backend.bitmap.header.biWidth = PLATFORM_WIDTH;
    backend.bitmap.header.biHeight = -PLATFORM_HEIGHT; // top row first
    backend.bitmap.header.biPlanes = 1;
    backend.bitmap.header.biBitCount = 8;
    backend.bitmap.header.biCompression = BI_RGB;
    backend.bitmap.header.biClrUsed = 256;
}

void close_window() {
    if (!backend.window) return;
    HWND window = backend.window;
    backend.window = nullptr;
    DestroyWindow(window);
}

void window_show_frame() {
    refresh();
}

// --- The platform contract: the mode, the notice ------------------------------------------

void platform_notice(const char* utf8) {
    backend.notice = utf8;
    update_title();
}

void platform_set_graphics_mode(bool graphics) {
    vga.graphics = graphics;
    if (graphics) open_window();
    backend.needRedraw = true;
    refresh();
}
