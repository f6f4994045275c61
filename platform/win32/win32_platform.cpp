// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows backend: the game in a window of its own, drawn with GDI from a 256-colour DIB,
// its keys from the window's messages through the shared keyboard table, its clock from the
// performance counter and its waits on a waitable timer that also wakes for messages.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "console.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "platform/shared/files.h"
#include "platform/shared/keybuf.h"
#include "platform/shared/keys.h"
#include "platform/shared/layout.h"
#include "platform/shared/pacing.h"
#include "platform/shared/vga.h"
#include "platform/utf16.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// Runs the game's window on one thread through a single shared state object: messages, drawing,
// clock and waits all meet there. The contract calls at the end of the code drive it. Those that
// wait or read keys or time drain the message queue, so keys reach the key buffer and the picture
// is redrawn only while the game makes such calls. Drawing compares the display memory, the DAC
// and the mode with copies of what was last shown. platform_start must come first, as the clock,
// the bitmap header and the timer are set there, while the window waits for the first graphics
// mode.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr const wchar_t* TITLE_LATIN = L"Кто там? — LAT";
constexpr const wchar_t* TITLE_RUSSIAN = L"Кто там? — РУС";
constexpr const wchar_t* WINDOW_CLASS = L"ktotam";
// Longer waits sleep in steps of this; a message wakes them earlier.
constexpr int64_t MAX_WAIT_STEP_US = 100000;
// The picture is looked at for changes this often while the game runs.
constexpr int64_t REFRESH_US = 1000000 / PLATFORM_RETRACE_HZ;

// Laid out as a BITMAPINFO is, but with room for the whole palette, since BITMAPINFO itself
// declares one colour. The header must stay first and the colours directly after it, because
// present casts a pointer to this for StretchDIBits.
struct Palette256 {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// The state the window procedure, the waits and the contract calls share. Windows calls
// window_proc with no object of ours, so it has to be reachable globally.
struct Backend {
    HWND window = nullptr;
    // Set once creation has failed, so open_window does not try again while the program is ending.
    bool windowFailed = false;
    LARGE_INTEGER frequency{}, start{};
    HANDLE timer = nullptr;
    Palette256 bitmap{};
    // Copies of what present last drew. refresh compares them with vga to find a change, as
    // nothing here marks the display memory as written.
    uint8_t shownDisplay[PLATFORM_PIXELS] = {};
    uint8_t shownDac[PLATFORM_DAC_BYTES] = {};
    bool shownGraphics = false;
    // Forces a drawing when vga itself is unchanged but the window's contents are not good any
    // more: after a resize, a mode call or a fullscreen switch.
    bool needRedraw = true;
    // Starts a second before the clock's zero, so the first check of the time since the last pump
    // finds one due.
    int64_t lastPumpUs = -1000000;
    int64_t lastRefreshUs = -1000000;
    KeyboardState keyboard;
    BusyLoops busy;
    bool fullscreen = false;
    bool startFullscreen = false;
    // Where the window stood before fullscreen; valid only while fullscreen is set.
    WINDOWPLACEMENT placement{};
    // The first half of a surrogate pair, kept between two WM_CHAR messages; 0 when none is
    // pending.
    uint32_t highSurrogate = 0;
};

Backend backend;

// Microseconds since platform_start. Whole seconds and the remainder are converted apart, so that
// ticks times a million cannot overflow in a long run. At 10,000,000 ticks a second, 25,000,000
// ticks give 2 * 1000000 plus 5,000,000 * 1000000 / 10,000,000, that is 2,500,000.
int64_t now_us() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    int64_t ticks = now.QuadPart - backend.start.QuadPart;
    // A frequency not yet read is 0; 1 stands in so the division cannot fault.
    int64_t freq = backend.frequency.QuadPart ? backend.frequency.QuadPart : 1;
    return ticks / freq * 1000000 + ticks % freq * 1000000 / freq;
}

// --- Keys ----------------------------------------------------------------------------------

// PC scan codes (set 1, as Windows gives them in a key message; 0x100 marks the extended ones)
// and the USB usage ids the shared keyboard table names the same keys by.
struct ScanKey {
    uint16_t scan;
    uint8_t usage;
};
constexpr ScanKey SCAN_KEYS[] = {
    {0x01, 41},  {0x02, 30},  {0x03, 31},   {0x04, 32},   {0x05, 33},   {0x06, 34},  {0x07, 35},
    {0x08, 36},  {0x09, 37},  {0x0A, 38},   {0x0B, 39},   {0x0C, 45},   {0x0D, 46},  {0x0E, 42},
    {0x0F, 43},  {0x10, 20},  {0x11, 26},   {0x12, 8},    {0x13, 21},   {0x14, 23},  {0x15, 28},
    {0x16, 24},  {0x17, 12},  {0x18, 18},   {0x19, 19},   {0x1A, 47},   {0x1B, 48},  {0x1C, 40},
    {0x1D, 224}, {0x1E, 4},   {0x1F, 22},   {0x20, 7},    {0x21, 9},    {0x22, 10},  {0x23, 11},
    {0x24, 13},  {0x25, 14},  {0x26, 15},   {0x27, 51},   {0x28, 52},   {0x29, 53},  {0x2A, 225},
    {0x2B, 49},  {0x2C, 29},  {0x2D, 27},   {0x2E, 6},    {0x2F, 25},   {0x30, 5},   {0x31, 17},
    {0x32, 16},  {0x33, 54},  {0x34, 55},   {0x35, 56},   {0x36, 229},  {0x37, 85},  {0x38, 226},
    {0x39, 44},  {0x3A, 57},  {0x3B, 58},   {0x3C, 59},   {0x3D, 60},   {0x3E, 61},  {0x3F, 62},
    {0x40, 63},  {0x41, 64},  {0x42, 65},   {0x43, 66},   {0x44, 67},   {0x45, 72},  {0x47, 95},
    {0x48, 96},  {0x49, 97},  {0x4A, 86},   {0x4B, 92},   {0x4C, 93},   {0x4D, 94},  {0x4E, 87},
    {0x4F, 89},  {0x50, 90},  {0x51, 91},   {0x52, 98},   {0x53, 99},   {0x56, 100}, {0x57, 68},
    {0x58, 69},  {0x11C, 88}, {0x11D, 228}, {0x135, 84},  {0x138, 230}, {0x145, 83}, {0x146, 155},
    {0x147, 74}, {0x148, 82}, {0x149, 75},  {0x14B, 80},  {0x14D, 79},  {0x14F, 77}, {0x150, 81},
    {0x151, 78}, {0x152, 73}, {0x153, 76},  {0x15B, 227}, {0x15C, 231},
};

// The scan code is in bits 16 to 23 of lParam and the extended mark in bit 24. Both Ctrl keys send
// 0x1D, but the right one is extended, so it becomes 0x11D and finds 228 where the left finds 224.
// A key not in the table gives -1, which is passed on to the shared keyboard code as it is.
int usage_of(LPARAM lParam) {
    unsigned scan =
        static_cast<unsigned>((lParam >> 16) & 0xFF) | ((lParam & (1 << 24)) ? 0x100u : 0u);
    for (const ScanKey& key : SCAN_KEYS)
        if (key.scan == scan) return key.usage;
    return -1;
}

// GetKeyState tells the state as of the message being handled, not of this instant, so a modifier
// released since does not spoil a key still in the queue. A negative value means held down; the
// lowest bit is the toggle of a lock key.
KeyMods current_mods() {
    KeyMods mods;
    mods.shift = GetKeyState(VK_SHIFT) < 0;
    mods.ctrl = GetKeyState(VK_CONTROL) < 0;
    mods.alt = GetKeyState(VK_MENU) < 0;
    mods.caps = GetKeyState(VK_CAPITAL) & 1;
    mods.num = GetKeyState(VK_NUMLOCK) & 1;
    return mods;
}

std::wstring notice; // shown in the title after the alphabet (platform_notice)

// The title with the alphabet and the notice, where there is one.
std::wstring title_of(bool russian) {
    std::wstring title = russian ? TITLE_RUSSIAN : TITLE_LATIN;
    return notice.empty() ? title : title + L" — " + notice;
}

void update_title() {
    if (backend.window)
        SetWindowTextW(backend.window, title_of(key_shows_russian(backend.keyboard)).c_str());
}

// Declared ahead because on_key_down calls it, while its body stands with the drawing code.
void toggle_fullscreen();

// The mask on the layout's character drops the high bit by which Windows marks a dead key. Bit 30
// of lParam is set when the key was already down, which makes the message an auto-repeat.
void on_key_down(WPARAM wParam, LPARAM lParam) {
    // The character the system's layout puts on the key, unshifted: it tells a Cyrillic layout
    // from a Latin one.
    uint32_t layoutChar =
        MapVirtualKeyExW(static_cast<UINT>(wParam), MAPVK_VK_TO_CHAR, GetKeyboardLayout(0)) &
        0x7FFF;
    bool repeat = (lParam & (1 << 30)) != 0;
    bool wasRussian = key_shows_russian(backend.keyboard);
    KeyPress press =
        key_down(backend.keyboard, usage_of(lParam), layoutChar, current_mods(), repeat);
    // The key itself may have switched the alphabet, so the title is compared before and after and
    // set only on a change.
    if (key_shows_russian(backend.keyboard) != wasRussian) update_title();
    if (press.toggleFullscreen) toggle_fullscreen();
    // A negative word means the press puts nothing in the buffer.
    if (press.word >= 0) keybuf_push(static_cast<uint16_t>(press.word));
}

// A character typed by the system's layout, in UTF-16: a pair of surrogates is one character.
void on_char(WPARAM wParam) {
    uint32_t unit = static_cast<uint32_t>(wParam) & 0xFFFF;
    uint32_t codepoint = unit;
    if (unit >= 0xD800 && unit < 0xDC00) {
        backend.highSurrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        // A second half with no first half before it is dropped.
        if (!backend.highSurrogate) return;
        // Each half carries ten bits above 0x10000. For 0xD83D and 0xDE00 that is 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600.
        codepoint = 0x10000 + ((backend.highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
    }
    // Also forgets a first half that an ordinary character followed, so it cannot join a later
    // second half.
    backend.highSurrogate = 0;
    if (codepoint == 0) return;
    // Four bytes at most for a character in UTF-8, and the closing zero.
    char utf8[5] = {};
    utf8_encode(codepoint, utf8);
    key_text(backend.keyboard, utf8, [](uint16_t word) { keybuf_push(word); });
}

// --- The picture ---------------------------------------------------------------------------

void present(HDC dc) {
    RECT client;
    GetClientRect(backend.window, &client);
    int w = client.right, h = client.bottom;
    // The DAC holds three bytes per colour in the order red, green, blue. The palette is rebuilt
    // at each drawing, so a palette change alone recolours the same pixels.
    for (int i = 0; i < 256; ++i) {
        RGBQUAD& c = backend.bitmap.colours[i];
        c.rgbRed = platform_dac_to_8bit(vga.dac[3 * i]);
        c.rgbGreen = platform_dac_to_8bit(vga.dac[3 * i + 1]);
        c.rgbBlue = platform_dac_to_8bit(vga.dac[3 * i + 2]);
        c.rgbReserved = 0;
    }
    // The surround takes colour 0 of the palette in graphics mode and is black in text mode.
    RGBQUAD zero = vga.graphics ? backend.bitmap.colours[0] : RGBQUAD{0, 0, 0, 0};
    HBRUSH brush = CreateSolidBrush(RGB(zero.rgbRed, zero.rgbGreen, zero.rgbBlue));
    PictureRect p = picture_rect(w, h);
    // Top, bottom, left and right of the picture, without overlap. With an 800 by 600 inside and a
    // 640 by 480 picture at 80, 50, they are rows 0 to 50, rows 530 to 600, and columns 0 to 80
    // and 720 to 800 between them. Painting only these, not the whole window first, keeps the
    // picture from flickering.
    RECT bands[4] = {{0, 0, w, p.y},
                     {0, p.y + p.h, w, h},
                     {0, p.y, p.x, p.y + p.h},
                     {p.x + p.w, p.y, w, p.y + p.h}};
    for (const RECT& band : bands)
        if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, brush);
    if (vga.graphics) {
        // Stretching repeats or drops pixels without blending them, so the picture keeps its
        // palette colours.
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, p.x, p.y, p.w, p.h, 0, 0, PLATFORM_WIDTH, PLATFORM_HEIGHT, vga.display,
                      reinterpret_cast<const BITMAPINFO*>(&backend.bitmap), DIB_RGB_COLORS,
                      SRCCOPY);
    } else {
        RECT picture{p.x, p.y, p.x + p.w, p.y + p.h};
        FillRect(dc, &picture, brush);
    }
    // A brush is made per drawing, and GDI objects are limited per process, so it must be freed
    // each time.
    DeleteObject(brush);
    std::memcpy(backend.shownDisplay, vga.display, sizeof backend.shownDisplay);
    std::memcpy(backend.shownDac, vga.dac, sizeof backend.shownDac);
    backend.shownGraphics = vga.graphics;
    backend.needRedraw = false;
}

// Draws the picture when it or the DAC changed since it was last shown.
void refresh() {
    // Noted even when nothing is drawn. wait_until counts its next look from this moment, and a
    // stale value would cut its sleeps to a microsecond each.
    backend.lastRefreshUs = now_us();
    if (!backend.window) return;
    // The cheap tests come first; the display memory, the largest comparison, is reached only when
    // the rest is equal.
    if (!backend.needRedraw && backend.shownGraphics == vga.graphics &&
        std::memcmp(backend.shownDac, vga.dac, sizeof backend.shownDac) == 0 &&
        std::memcmp(backend.shownDisplay, vga.display, sizeof backend.shownDisplay) == 0)
        return;
    HDC dc = GetDC(backend.window);
    present(dc);
    ReleaseDC(backend.window, dc);
}

void toggle_fullscreen() {
    HWND window = backend.window;
    if (!window) return;
    if (!backend.fullscreen) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        backend.placement.length = sizeof backend.placement;
        // The placement has to be saved before the style and size change. If either call fails,
        // the window stays as it was and the flag is not set.
        if (!GetWindowPlacement(window, &backend.placement) ||
            !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
            return;
        SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        const RECT& r = monitor.rcMonitor;
        // SWP_FRAMECHANGED makes Windows apply the new style; without it the old frame stays
        // cached.
        SetWindowPos(window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        backend.fullscreen = true;
    } else {
        SetWindowLongPtrW(window, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        SetWindowPlacement(window, &backend.placement);
        // The zeros are ignored under NOMOVE and NOSIZE; the call is only there to have the
        // restored frame computed.
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        backend.fullscreen = false;
    }
    backend.needRedraw = true;
}

// Called from DispatchMessageW, but also directly by Windows inside calls such as CreateWindowExW,
// when backend.window is still null. Cases that break go on to DefWindowProcW; the others are
// finished here.
LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // Does not return, so control never reaches the WM_PAINT case below.
        platform_exit(0, true);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also marks the area as painted; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(window, &paint);
        present(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Says the background is erased, so Windows does not wipe it before present covers it.
        return 1;
    case WM_SIZE:
        backend.needRedraw = true;
        // The picture's place depends on the window's size, so all of it must be repainted, not
        // just the newly uncovered part.
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETMINMAXINFO: {
        // The smallest inside is the picture at single size; AdjustWindowRect adds the frame,
        // since the limit is on the outer size.
        RECT r{0, 0, PLATFORM_WIDTH, PICTURE_ASPECT_HEIGHT};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        bool altF4 = message == WM_SYSKEYDOWN && wParam == VK_F4;
        // Left to DefWindowProcW, which turns Alt+F4 into WM_CLOSE.
        if (altF4) break;
        on_key_down(wParam, lParam);
        return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (key_up(backend.keyboard, usage_of(lParam))) update_title();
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

// Looked up at run time because older systems' user32 lacks the call, and a direct import would
// keep the program from starting there. It has to run before the window is created.
void set_dpi_awareness() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    auto set = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (set) set(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4)));
}

void open_window() {
    // Each switch to graphics mode comes here; only the first opens the window.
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
    // The inside is twice the picture's size. AdjustWindowRect moves left and top below zero, so
    // the outer size is the difference of the edges, not right and bottom alone.
    RECT r{0, 0, 2 * PLATFORM_WIDTH, 2 * PICTURE_ASPECT_HEIGHT};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    backend.window =
        CreateWindowExW(0, WINDOW_CLASS, title_of(key_shows_russian(backend.keyboard)).c_str(),
                        WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                        r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    if (!backend.window) {
        backend.windowFailed = true;
        platform_console_line("ktotam: the window cannot be opened", true);
        platform_exit(1, true);
    }
    ShowWindow(backend.window, SW_SHOW);
    // The window is already placed by now, so toggle_fullscreen has a windowed position to save
    // and return to.
    if (backend.startFullscreen) toggle_fullscreen();
    // Sends a pending WM_PAINT at once, without waiting for the next pump.
    UpdateWindow(backend.window);
}

// Empties the queue, then redraws if needed. TranslateMessage posts a WM_CHAR for a key that types
// a character, and the same loop picks it up.
void pump_messages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) platform_exit(0, true);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    backend.lastPumpUs = now_us();
    refresh();
}

// Sleeps until the moment (or a key, untilKey), handling the window's messages meanwhile.
void wait_until(int64_t deadlineUs, bool untilKey) {
    // Done before the first check, so even a deadline already past handles messages. It also has
    // to empty the queue before sleeping, as MsgWaitForMultipleObjects does not wake for messages
    // already looked at and left there.
    pump_messages();
    for (;;) {
        uint16_t word;
        int64_t now = now_us();
        if (now >= deadlineUs || (untilKey && keybuf_peek(&word))) return;
        // The shortest of the time left, the longest step and the time to the next look at the
        // picture, the last at least 1. With 40,000 left and a look due in 9,000, it sleeps 9,000
        // microseconds, or -90,000 as the timer's due time.
        int64_t step = std::min({deadlineUs - now, MAX_WAIT_STEP_US,
                                 std::max<int64_t>(backend.lastRefreshUs + REFRESH_US - now, 1)});
        LARGE_INTEGER due;
        due.QuadPart = -std::max<int64_t>(step * 10, 1); // relative, in 100 ns
        // With the timer set the timeout can be INFINITE, since the timer or a message ends the
        // sleep. Otherwise the timeout is in milliseconds, rounded up: 1,500 microseconds become
        // 2, and a short step never becomes 0, which would spin.
        if (backend.timer && SetWaitableTimer(backend.timer, &due, 0, nullptr, nullptr, FALSE))
            MsgWaitForMultipleObjects(1, &backend.timer, FALSE, INFINITE, QS_ALLINPUT);
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>((step + 999) / 1000),
                                      QS_ALLINPUT);
        pump_messages();
    }
}

} // namespace

// May come before there is a window: the text is kept, and open_window puts it in the first title.
void platform_notice(const char* utf8) {
    notice = utf8_to_utf16<std::wstring>(utf8);
    update_title();
}

// --- The platform contract -------------------------------------------------------------------

void platform_start(int argc, char** argv) {
    QueryPerformanceFrequency(&backend.frequency);
    QueryPerformanceCounter(&backend.start);
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "--fullscreen") == 0) backend.startFullscreen = true;
    backend.bitmap.header.biSize = sizeof(BITMAPINFOHEADER);
    backend.bitmap.header.biWidth = PLATFORM_WIDTH;
    backend.bitmap.header.biHeight = -PLATFORM_HEIGHT; // top row first
    backend.bitmap.header.biPlanes = 1;
    backend.bitmap.header.biBitCount = 8;
    backend.bitmap.header.biCompression = BI_RGB;
    backend.bitmap.header.biClrUsed = 256;
    backend.timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                           TIMER_ALL_ACCESS);
    // A system that does not know the high-resolution flag refuses it, so a plain timer is tried.
    // If that fails too, the handle stays null and wait_until uses timeouts.
    if (!backend.timer)
        backend.timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    set_dpi_awareness();
}

void platform_set_graphics_mode(bool graphics) {
    // Set before the window opens, because opening it can paint at once and present reads the
    // mode.
    vga.graphics = graphics;
    if (graphics) open_window();
    backend.needRedraw = true;
    refresh();
}

void platform_set_alphabet(PlatformAlphabet alphabet) {
    key_set_alphabet(backend.keyboard, alphabet);
    update_title();
}

void platform_wait_retrace() {
    wait_until(next_retrace_us(now_us()), false);
    refresh();
}

// A program polling for a key in a tight loop is put to sleep when busy judges so, and a key ends
// that sleep early. Otherwise messages are pumped at most once per REFRESH_US, to keep a poll
// cheap. The buffer is read again at the end, as the wait or the pump may have brought a key.
bool platform_key_peek(uint16_t* word) {
    int64_t now = now_us();
    if (backend.busy.poll_sleeps(now, keybuf_peek(word)))
        wait_until(now + POLL_WAIT_US, true);
    else if (now - backend.lastPumpUs >= REFRESH_US)
        pump_messages();
    backend.busy.poll_done(now_us());
    return keybuf_peek(word);
}

// Blocks until there is a key and removes it from the buffer, unlike the peek. The second is only
// the length of one wait; the loop starts another when it passes without a key.
uint16_t platform_key_take() {
    uint16_t word;
    pump_messages();
    while (!keybuf_pop(&word)) wait_until(now_us() + 1000000, true);
    return word;
}

// Reading the clock can sleep to the next tick when busy finds the game spinning on it. While the
// reads are judged tight but not to be slept on, the pump is skipped, so that it does not disturb
// the timing.
uint64_t platform_ms() {
    int64_t now = now_us();
    if (backend.busy.clock_sleeps(now))
        wait_until(next_tick_us(now), false);
    else if (!backend.busy.clock_is_tight(now) && now - backend.lastPumpUs >= REFRESH_US)
        pump_messages();
    // Read anew, since the sleep or the pump took time.
    now = now_us();
    backend.busy.clock_read(now);
    return static_cast<uint64_t>(now / 1000);
}

// Messages and redraws go on during the sleep; 0 still handles what is waiting once.
void platform_sleep(uint16_t ms) {
    wait_until(now_us() + int64_t{ms} * 1000, false);
}

int64_t platform_calendar_time() {
    return static_cast<int64_t>(std::time(nullptr));
}

void platform_exit(int status, bool cleanup) {
    if (backend.window) {
        HWND window = backend.window;
        // Cleared before DestroyWindow, which sends messages to window_proc while it runs: refresh
        // and update_title then find no window to work on.
        backend.window = nullptr;
        DestroyWindow(window);
    }
    // std::exit runs the exit handlers and static destructors. The other way skips them, so the
    // error stream is flushed and the kept text shown by hand before _exit.
    if (cleanup) std::exit(status); // the kept text is shown at exit
    std::fflush(stderr);
    console_show_kept();
    _exit(status);
}

// --- Files -----------------------------------------------------------------------------------

// The program's folder and data\ beside it (a build tree).
std::vector<std::string> files_program_folders() {
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // 0 is a failure, and a result equal to the buffer's size means the path was cut short. Either
    // gives an empty list rather than a wrong folder.
    if (n == 0 || n >= path.size()) return {};
    path.resize(n);
    size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    std::string dir = utf16_to_utf8(path.substr(0, slash));
    return {dir, dir + "\\data"};
}

// False for a folder as well as for a path that is missing or cannot be read.
bool files_is_file(const std::string& path) {
    DWORD attributes = GetFileAttributesW(utf8_to_utf16<std::wstring>(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string files_current_folder() {
    // Asked with no buffer, the call returns the size with the closing zero; asked with one, the
    // length without it. For C:\game that is 8, then 7. A second result of n or more means the
    // folder changed to a longer one in between, and "." is returned instead.
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring cwd(n, L'\0');
    DWORD got = GetCurrentDirectoryW(n, cwd.data());
    if (got == 0 || got >= n) return ".";
    cwd.resize(got);
    return utf16_to_utf8(cwd);
}

// A folder's read-only flag says nothing of whether files can be made in it on Windows, so
// one is made and dropped.
bool files_current_folder_writable() {
    // CREATE_NEW never touches a file already there: it fails, and the folder then counts as not
    // writable. The flag to delete on close removes the probe at CloseHandle.
    HANDLE probe = CreateFileW(L"ktotam-write-probe.tmp", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    CloseHandle(probe);
    return true;
}

// %APPDATA%, the roaming application data of the player.
std::string files_player_folder() {
    const wchar_t* appdata = _wgetenv(L"APPDATA");
    return appdata ? utf16_to_utf8(std::wstring(appdata)) : "";
}

char files_separator() {
    return '\\';
}

// Longer paths need the \\?\ form, which the record files' calls are not given.
size_t files_path_limit() {
    return MAX_PATH;
}
