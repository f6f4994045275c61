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

// Keys without a character, known by the key symbol the system's layout gives them: a key the
// layout makes Escape (Caps Lock, by a common option) is Escape, wherever it sits. Their
// usage ids, which are SDL's scancodes.
struct NamedKey {
    SDL_Keycode sym;
    SDL_Scancode usage;
};
constexpr NamedKey NAMED_KEYS[] = {
    {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
    {SDLK_RETURN, SDL_SCANCODE_RETURN},
    {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE},
    {SDLK_TAB, SDL_SCANCODE_TAB},
    {SDLK_UP, SDL_SCANCODE_UP},
    {SDLK_DOWN, SDL_SCANCODE_DOWN},
    {SDLK_LEFT, SDL_SCANCODE_LEFT},
    {SDLK_RIGHT, SDL_SCANCODE_RIGHT},
    {SDLK_HOME, SDL_SCANCODE_HOME},
    {SDLK_END, SDL_SCANCODE_END},
    {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP},
    {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN},
    {SDLK_INSERT, SDL_SCANCODE_INSERT},
    {SDLK_DELETE, SDL_SCANCODE_DELETE},
    {SDLK_F1, SDL_SCANCODE_F1},
    {SDLK_F2, SDL_SCANCODE_F2},
    {SDLK_F3, SDL_SCANCODE_F3},
    {SDLK_F4, SDL_SCANCODE_F4},
    {SDLK_F5, SDL_SCANCODE_F5},
    {SDLK_F6, SDL_SCANCODE_F6},
    {SDLK_F7, SDL_SCANCODE_F7},
    {SDLK_F8, SDL_SCANCODE_F8},
    {SDLK_F9, SDL_SCANCODE_F9},
    {SDLK_F10, SDL_SCANCODE_F10},
    {SDLK_F11, SDL_SCANCODE_F11},
    {SDLK_F12, SDL_SCANCODE_F12},
};

// The usage id the keyboard table reads the key by: a key without a character by its symbol;
// the key at the place of one whose symbol the layout changed (Escape made Caps Lock) is none
// of them; every other key by its place, for the built-in ЙЦУКЕН.
int usage_of(const SDL_Keysym& key) {
    for (const NamedKey& named : NAMED_KEYS)
        if (named.sym == key.sym) return named.usage;
    for (const NamedKey& named : NAMED_KEYS)
        if (named.usage == key.scancode) return SDL_SCANCODE_UNKNOWN;
    return key.scancode;
}

// The character the system's layout puts on a key now (SDL's key code is it, for a key that
// has one), or 0.
uint32_t layout_char(SDL_Keycode sym) {
    return sym > 0 && !(sym & SDLK_SCANCODE_MASK) ? static_cast<uint32_t>(sym) : 0;
}

void on_key_down(const SDL_KeyboardEvent& key) {
    // SDL's scancodes are the USB HID usage ids the keyboard table is written in.
    KeyPress press = key_down(backend.keyboard, usage_of(key.keysym), layout_char(key.keysym.sym),
                              mods_of(key.keysym.mod), key.repeat != 0);
    if (press.toggleFullscreen) toggle_fullscreen();
    if (press.word >= 0) keybuf_push(static_cast<uint16_t>(press.word));
    update_title();
}

// Keeps what the window's events say of it being put away, and the title with it.
void note_away(uint8_t windowEvent) {
    WindowAway& away = backend.away;
    switch (windowEvent) {
    case SDL_WINDOWEVENT_MINIMIZED:
        away.minimised = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        away.minimised = false;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        away.hidden = true;
        break;
    case SDL_WINDOWEVENT_SHOWN:
        away.hidden = false;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        away.unfocused = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        away.unfocused = false;
        break;
    default:
        return;
    }
    update_title();
}

} // namespace

void read_system_layout() {
    // The key where both layouts have a letter (A, or Ф) tells a Cyrillic layout from a Latin one.
    uint32_t c = layout_char(SDL_GetKeyFromScancode(SDL_SCANCODE_A));
    if (c) backend.keyboard.systemCyrillic = key_is_cyrillic_letter(c);
    update_title();
}

void platform_set_alphabet(PlatformAlphabet alphabet) {
    key_set_alphabet(backend.keyboard, alphabet);
    update_title();
}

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
        note_away(event.window.event);
        break;
    case SDL_KEYDOWN:
        on_key_down(event.key);
        break;
    case SDL_KEYUP:
        if (key_up(backend.keyboard, event.key.keysym.scancode)) update_title();
        break;
    case SDL_KEYMAPCHANGED:
        read_system_layout();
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
