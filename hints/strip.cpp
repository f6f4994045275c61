// SPDX-License-Identifier: GPL-3.0-or-later
// The strip's state from the game's events, and its pixels: the keys on the strip's ground in
// their fingers' tints, the lit and the wrong key, the count in the game's own 8x8 font.
#include "hints/strip.h"

#include <algorithm>
#include <cstdio>

#include "game/scene.h"
#include "gfx/text.h"
#include "hints/keyboard.h"
#include "platform/platform.h"

namespace {

// The tints of the fingers, light, as children's keyboards colour them: the same finger of
// either hand alike, the two index fingers apart (they share the middle columns).
constexpr StripColour FINGER_TINT[] = {
    {206, 150, 240}, // left pinky: violet
    {120, 176, 250}, // left ring: blue
    {124, 222, 136}, // left middle: green
    {250, 224, 96},  // left index: yellow
    {252, 168, 92},  // right index: orange
    {124, 222, 136}, // right middle
    {120, 176, 250}, // right ring
    {206, 150, 240}, // right pinky
};
// Keys no visitor's character needs (Tab, Caps Lock, a key with nothing in this mode).
constexpr StripColour PLAIN_FACE{56, 58, 74};
constexpr StripColour LIGHT_INK{236, 236, 236}, DARK_INK{0, 0, 0}, LIT_FRAME{255, 255, 255};

// The count toward the parade: the number the game wins past.
constexpr int PARADE_AT = WIN_AFTER + 1;
constexpr int COUNT_X = 264, COUNT_Y = 1;
// The mode of the symbols, whose keys are the system's.
constexpr uint16_t SYMBOLS_MODE = 3;

StripColour dimmed(StripColour c) {
    return {static_cast<uint8_t>(c.r * 2 / 5), static_cast<uint8_t>(c.g * 2 / 5),
            static_cast<uint8_t>(c.b * 2 / 5)};
}

void put(uint8_t* rgb, int x, int y, StripColour c) {
    if (x < 0 || y < 0 || x >= PLATFORM_WIDTH || y >= PLATFORM_STRIP_HEIGHT) return;
    uint8_t* p = rgb + (y * PLATFORM_WIDTH + x) * 3;
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
}

void fill(uint8_t* rgb, int x, int y, int w, int h, StripColour c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) put(rgb, i, j, c);
}

void glyph(uint8_t* rgb, uint8_t code, int x, int y, StripColour ink) {
    const uint8_t* rows = builtin_glyph(code);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            if (rows[j] & (0x80 >> i)) put(rgb, x + i, y + j, ink);
}

// Which look a key has now.
KeyLook look_of(const StripState& s, int usage) {
    if (s.wrong) {
        // A key without a character in this mode typed what the system's layout has there.
        auto stroke = key_stroke(s.mode, s.wrong);
        if (!stroke) stroke = key_stroke(SYMBOLS_MODE, s.wrong);
        if (stroke && stroke->usage == usage) return KeyLook::WRONG;
    }
    if (s.waiting) {
        auto stroke = key_stroke(s.mode, s.waiting);
        if (stroke) {
            if (stroke->usage == usage) return KeyLook::LIT;
            // Shift on the other hand from the key, as touch typing has it.
            const StripKey* key = strip_key(stroke->usage);
            int shift = key && is_left_hand(key->finger) ? RIGHT_SHIFT_USAGE : LEFT_SHIFT_USAGE;
            if (stroke->shift && usage == shift) return KeyLook::LIT;
        }
    }
    return KeyLook::REST;
}

bool types_in_mode(uint16_t mode, int usage) {
    KeyLabel label = key_label(mode, usage);
    return label.alone || label.shifted || usage == LEFT_SHIFT_USAGE || usage == RIGHT_SHIFT_USAGE;
}

void draw_key(uint8_t* rgb, const StripState& s, const StripKey& k) {
    KeyLook look = look_of(s, k.usage);
    StripColour face = key_face(s, k.usage, look);
    if (look == KeyLook::LIT) {
        // A white frame round the lit key, in the ground's lines between the keys.
        fill(rgb, k.x - 1, k.y, k.w + 2, k.h + 2, LIT_FRAME);
    }
    // The key's face leaves its top row and the strip's first row to the ground.
    fill(rgb, k.x, k.y + 1, k.w, k.h, face);
    StripColour ink = look == KeyLook::LIT ? DARK_INK : LIGHT_INK;
    KeyLabel label = key_label(s.mode, k.usage);
    int y = k.y + 2; // the glyph's own blank row at the bottom of the face
    if (label.alone && label.shifted) {
        glyph(rgb, label.alone, k.x + 1, y, ink);
        glyph(rgb, label.shifted, k.x + k.w - 9, y, ink);
    } else if (label.alone) {
        glyph(rgb, label.alone, k.x + (k.w - 8 + 1) / 2, y, ink);
    } else if (k.usage == LEFT_SHIFT_USAGE || k.usage == RIGHT_SHIFT_USAGE) {
        // An arrow up, as Shift keys have it.
        glyph(rgb, 0x18, k.x + (k.w - 8 + 1) / 2, y, ink);
    }
}

} // namespace

void strip_on_event(StripState& s, const GameEvent& e) {
    bool always = s.keyboard == StripKeyboard::ALWAYS;
    switch (e.kind) {
    case GameEventKind::START:
        s.mode = e.mode;
        s.waiting = s.wrong = 0;
        s.letIn = 0;
        s.shown = always;
        break;
    case GameEventKind::WALK:
        s.waiting = s.wrong = 0;
        break;
    case GameEventKind::SHOWN:
    case GameEventKind::AT_DOOR:
        s.waiting = e.character;
        break;
    case GameEventKind::KEY:
        if (is_command_key(e.character)) break;
        if (e.character == e.target) {
            s.wrong = 0;
        } else {
            s.wrong = e.character;
            s.shown = true;
        }
        break;
    case GameEventKind::LET_IN:
        s.letIn = static_cast<int16_t>(std::min(s.letIn + 1, PARADE_AT));
        s.waiting = s.wrong = 0;
        s.shown = always;
        break;
    case GameEventKind::TAKEN:
        s.letIn = static_cast<int16_t>(std::max(s.letIn - 1, 0));
        s.waiting = s.wrong = 0;
        s.shown = true;
        break;
    case GameEventKind::END:
    case GameEventKind::QUIT:
        s.waiting = s.wrong = 0;
        break;
    default:
        break;
    }
}

StripColour key_face(const StripState& s, int usage, KeyLook look) {
    const StripKey* key = strip_key(usage);
    if (look == KeyLook::WRONG) return STRIP_WRONG;
    if (!key || !types_in_mode(s.mode, usage)) return PLAIN_FACE;
    StripColour tint = FINGER_TINT[static_cast<int>(key->finger)];
    return look == KeyLook::LIT ? tint : dimmed(tint);
}

void draw_strip(const StripState& s, uint8_t* rgb) {
    fill(rgb, 0, 0, PLATFORM_WIDTH, PLATFORM_STRIP_HEIGHT, STRIP_GROUND);
    if (s.mode == 0) return;
    if (s.shown)
        for (const StripKey& k : strip_keys()) draw_key(rgb, s, k);
    char count[16];
    std::snprintf(count, sizeof count, "%2d / %d", static_cast<int>(s.letIn), PARADE_AT);
    for (int i = 0; count[i]; ++i)
        glyph(rgb, static_cast<uint8_t>(count[i]), COUNT_X + 8 * i, COUNT_Y + 1, STRIP_COUNT_INK);
}
