// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows backend's keyboard: key messages through the shared keyboard table into the
// type-ahead buffer, and the alphabet the game asks for.
#include "backend.h"
#include "platform/codepage.h"
#include "platform/shared/keybuf.h"

namespace {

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

int usage_of(LPARAM lParam) {
    unsigned scan =
        static_cast<unsigned>((lParam >> 16) & 0xFF) | ((lParam & (1 << 24)) ? 0x100u : 0u);
    for (const ScanKey& key : SCAN_KEYS)
        if (key.scan == scan) return key.usage;
    return -1;
}

KeyMods current_mods() {
    KeyMods mods;
    mods.shift = GetKeyState(VK_SHIFT) < 0;
    mods.ctrl = GetKeyState(VK_CONTROL) < 0;
    mods.alt = GetKeyState(VK_MENU) < 0;
    mods.caps = GetKeyState(VK_CAPITAL) & 1;
    mods.num = GetKeyState(VK_NUMLOCK) & 1;
    return mods;
}

} // namespace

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
    if (key_shows_russian(backend.keyboard) != wasRussian) update_title();
    if (press.toggleFullscreen) toggle_fullscreen();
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
        if (!backend.highSurrogate) return;
        codepoint = 0x10000 + ((backend.highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
    }
    backend.highSurrogate = 0;
    if (codepoint == 0) return;
    char utf8[5] = {};
    utf8_encode(codepoint, utf8);
    key_text(backend.keyboard, utf8, [](uint16_t word) { keybuf_push(word); });
}

void on_key_up(LPARAM lParam) {
    if (key_up(backend.keyboard, usage_of(lParam))) update_title();
}

// --- The platform contract: the alphabet ----------------------------------------------------

void platform_set_alphabet(PlatformAlphabet alphabet) {
    key_set_alphabet(backend.keyboard, alphabet);
    update_title();
}
