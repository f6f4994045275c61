// SPDX-License-Identifier: GPL-3.0-or-later
// Test hooks of the SDL backend: real SDL events pushed as the window system delivers them.
//
// Only the backend's own tests use these; the game never does. Keys are named by their USB HID
// usage, the numbering SDL's scancodes follow (KEY_USAGE_* of platform/shared/keys.h), so no SDL
// type leaves platform/sdl/.
#pragma once

#include <cstdint>

// Modifier keys held while an injected key goes down or up.
enum : unsigned {
    TEST_MOD_SHIFT = 1,
    TEST_MOD_CTRL = 2,
    TEST_MOD_ALT = 4,
    TEST_MOD_CAPS = 8, // Caps Lock on
    TEST_MOD_NUM = 16, // Num Lock on
};

// Pushes a key press (down) or release event for the key, with the key code the current
// keyboard map gives it.
void sdl_test_inject_key(int usbUsage, unsigned mods, bool down, bool repeat = false);
// Pushes a text input event, as the system's layout sends it after a key press.
void sdl_test_inject_text(const char* utf8);
// Pushes the quit event a window system sends when the window is closed.
void sdl_test_inject_quit();
// Handles every event pushed so far (and refreshes the window if that is due).
void sdl_test_pump();
// How many times the window has been redrawn since the program started.
int sdl_test_present_count();
// Reads what the window shows now, as 0xAARRGGBB pixels, into argb (room for capacity
// pixels); stores its size. False if there is no window or the pixels do not fit.
bool sdl_test_read_window(uint32_t* argb, int capacity, int* w, int* h);
// Resizes the window as a user dragging its edge would.
void sdl_test_set_window_size(int w, int h);
// The window's size now (0 x 0 while there is none).
void sdl_test_window_size(int* w, int* h);
// How the window is drawn: "renderer" (SDL's renderer, on the GPU where there is one) or
// "surface" (the window surface, scaled by the backend); "" while there is no window.
// KTOTAM_PRESENT=renderer or =surface, set before the window opens, forces one.
const char* sdl_test_present_path();
// The title of the window, or "" while there is none.
const char* sdl_test_window_title();
// Forgets that a data file was found in the current directory, as at the start of a run.
void sdl_test_forget_data_found();
