// Test hooks of the SDL backend: real SDL events pushed as the window system delivers them.
//
// Only the backend's own tests use these; the game never does. Keys are named by their USB HID
// usage, the numbering SDL's scancodes follow, so no SDL type leaves platform/sdl/.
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

// Physical keys (USB HID usage ids) the tests press.
enum : int {
    TEST_KEY_A = 4,
    TEST_KEY_F = 9,
    TEST_KEY_L = 15,
    TEST_KEY_Q = 20,
    TEST_KEY_ENTER = 40,
    TEST_KEY_SEMICOLON = 51,
    TEST_KEY_GRAVE = 53,
    TEST_KEY_SLASH = 56,
    TEST_KEY_F1 = 58,
    TEST_KEY_F11 = 68,
    TEST_KEY_PAUSE = 72,
    TEST_KEY_UP = 82,
    TEST_KEY_KP_ENTER = 88,
    TEST_KEY_KP_8 = 96,
    TEST_KEY_LCTRL = 224,
    TEST_KEY_RCTRL = 228,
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
// The title of the window, or "" while there is none.
const char* sdl_test_window_title();
