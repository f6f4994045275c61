// SPDX-License-Identifier: GPL-3.0-or-later
// What the Windows backend's parts (video, input, timer, system, files) share: one record of
// state and the calls they make on each other. Nothing outside platform/win32/ sees it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/shared/keys.h"
#include "platform/shared/shown.h"
#include "platform/shared/vga.h"
#include "platform/shared/window.h"

struct Palette256 {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// Everything the backend keeps between calls besides the VGA state and the waits' record
// (platform/shared).
struct Backend {
    // Video.
    HWND window = nullptr;
    bool windowFailed = false;
    Palette256 bitmap{};
    ShownPicture shown; // what the window shows now
    bool needRedraw = true;
    bool fullscreen = false;
    bool startFullscreen = false; // --fullscreen on the command line
    WINDOWPLACEMENT placement{};
    // Input.
    KeyboardState keyboard;
    uint32_t highSurrogate = 0;
    std::string notice; // shown in the title after the alphabet (platform_notice), UTF-8
    WindowAway away;    // minimised, hidden or inactive: the game is held (timer.cpp)
    // Timer.
    LARGE_INTEGER frequency{}, start{};
    HANDLE timer = nullptr;
};

extern Backend backend;

// Video.
// Makes the DIB's header. The manifest asks for the monitor's own pixels (per-monitor DPI).
void start_video();
// The DPI of the window's monitor (96 where the system does not say).
UINT dpi_of(HWND window);
void update_title();
void toggle_fullscreen();
// Draws the picture when it, the palette or the border changed since it was last shown.
void refresh();
// Closes the window; at the end of the program.
void close_window();

// Input: a key went down or up, a character was typed (WM_KEYDOWN, WM_KEYUP, WM_CHAR).
void on_key_down(WPARAM wParam, LPARAM lParam);
void on_key_up(LPARAM lParam);
void on_char(WPARAM wParam);

// Timer.
// Starts the clock and makes the waitable timer.
void start_timer();
int64_t now_us();
