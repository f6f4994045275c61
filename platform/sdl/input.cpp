// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's input: window system events, and key presses and text turned into key
// words by the shared keyboard table.
#include "backend.h"
#include "platform/shared/keybuf.h"

namespace {

KeyMods mods_of(uint16_t mod) {
    KeyMods mods;
    mods.shift = mod & KMOD_SHIFT;
    mods.ctrl = mod & KMOD_CTRL;
    mods.alt = mod & KMOD_ALT;
    mods.caps = mod & KMOD_CAPS;
    mods.num = mod & KMOD_NUM;
    return mods;
}

void on_key_down(const SDL_KeyboardEvent& key) {
    SDL_Keycode sym = key.keysym.sym;
    int layoutLetter = sym >= SDLK_a && sym <= SDLK_z ? static_cast<int>(sym) : 0;
    // SDL's scancodes are the USB HID usage ids the keyboard table is written in.
    KeyPress press = key_down(backend.keyboard, key.keysym.scancode, layoutLetter,
                              mods_of(key.keysym.mod), key.repeat != 0);
    if (press.toggleFullscreen) toggle_fullscreen();
    if (press.word >= 0) keybuf_push(static_cast<uint16_t>(press.word));
}

} // namespace

void handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        platform_exit(0, true);
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            backend.needRedraw = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        on_key_down(event.key);
        break;
    case SDL_KEYUP:
        if (key_up(backend.keyboard, event.key.keysym.scancode)) update_title();
        break;
    case SDL_SYSWMEVENT:
        handle_window_system_event(event);
        break;
    case SDL_TEXTINPUT:
        key_text(backend.keyboard, event.text.text, [](uint16_t word) { keybuf_push(word); });
        break;
    default:
        break;
    }
}
