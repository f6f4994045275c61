// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's test hooks: real SDL events pushed as the window system delivers them.
// A library of its own that only the tests and the test tools link; the program has none of it.
#include <cstdio>

#include "backend.h"
#include "platform/sdl/sdl_testing.h"
#include "platform/shared/files.h"

// Injected events only join SDL's queue; the backend handles them when it next drains that queue,
// so a test injects, calls sdl_test_pump, then reads the outcome. The injecting hooks start SDL if
// needed but open no window, while the title, path and size hooks give "" or 0 x 0 without one.
void sdl_test_inject_key(int usbUsage, unsigned mods, bool down, bool repeat) {
    start_sdl();
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = backend.window ? SDL_GetWindowID(backend.window) : 0;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(usbUsage);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    uint16_t mod = 0;
    // Left-hand modifiers stand for both sides: SHIFT with CTRL gives KMOD_LSHIFT | KMOD_LCTRL,
    // even when the injected key is TEST_KEY_RCTRL.
    if (mods & TEST_MOD_SHIFT) mod |= KMOD_LSHIFT;
    if (mods & TEST_MOD_CTRL) mod |= KMOD_LCTRL;
    if (mods & TEST_MOD_ALT) mod |= KMOD_LALT;
    if (mods & TEST_MOD_CAPS) mod |= KMOD_CAPS;
    if (mods & TEST_MOD_NUM) mod |= KMOD_NUM;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

void sdl_test_inject_text(const char* utf8) {
    start_sdl();
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = backend.window ? SDL_GetWindowID(backend.window) : 0;
    // The event holds a fixed array, so longer text is cut to fit, terminator included.
    std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
    SDL_PushEvent(&event);
}

void sdl_test_pump() {
    // The refresh in here is rate limited: a change too soon after the last redraw waits for a
    // later pump.
    pump_events();
}

const char* sdl_test_window_title() {
    return backend.window ? SDL_GetWindowTitle(backend.window) : "";
}

void sdl_test_inject_quit() {
    start_sdl();
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

int sdl_test_present_count() {
    return backend.presentCount;
}

bool sdl_test_read_window(uint32_t* argb, int capacity, int* w, int* h) {
    return read_window(argb, capacity, w, h);
}

const char* sdl_test_present_path() {
    if (!backend.window) return "";
    switch (backend.path) {
    case PresentPath::Renderer:
        return "renderer";
    case PresentPath::XRender:
        return "xrender";
    case PresentPath::Surface:
        // Leaves the switch for the shared return below.
        break;
    }
    return "surface";
}

void sdl_test_window_size(int* w, int* h) {
    *w = *h = 0;
    if (backend.window) SDL_GetWindowSize(backend.window, w, h);
}

void sdl_test_set_window_size(int w, int h) {
    if (!backend.window) return;
    SDL_SetWindowSize(backend.window, w, h);
    // Makes the next refresh redraw even if display memory and palette are unchanged.
    backend.needRedraw = true;
}

void sdl_test_forget_data_found() {
    files_forget_data_found();
}
