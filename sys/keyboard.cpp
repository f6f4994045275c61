// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard input: key values over the platform's type-ahead buffer.
#include "sys/keyboard.h"

#include "platform/platform.h"

namespace {

// Turns the platform's key words into single key values; peeking and reading share this
// conversion, so a waiting key tests the same before and after it is taken.
int16_t key_value(uint16_t word) {
    if (word == 0) return -1;
    // The character wins and the scan code is dropped: 0x1E61 gives 0x61, while 0x4B00 has no
    // character and stays 19200.
    if (word & 0xFF) return static_cast<int16_t>(word & 0xFF);
    return static_cast<int16_t>(word);
}

} // namespace

void kbd_flush() {
    uint16_t word;
    while (platform_key_peek(&word)) platform_key_take();
}

int16_t kbd_peek() {
    uint16_t word;
    // 0 can only mean an empty buffer, since a zero word becomes -1.
    return platform_key_peek(&word) ? key_value(word) : int16_t{0};
}

int16_t kbd_read() {
    return key_value(platform_key_take());
}

void kbd_set_alphabet(KbdAlphabet alphabet) {
    switch (alphabet) {
    case KbdAlphabet::Russian:
        return platform_set_alphabet(PlatformAlphabet::Russian);
    case KbdAlphabet::Latin:
        return platform_set_alphabet(PlatformAlphabet::Latin);
    case KbdAlphabet::System:
        break;
    }
    platform_set_alphabet(PlatformAlphabet::System);
}

bool kbd_is_yes(uint8_t code) {
    // 0x84 and 0xA4 are the capital and small Д in code page 866.
    return code == 0x84 || code == 0xA4 || code == 'L' || code == 'l';
}

bool kbd_is_no(uint8_t code) {
    return code == 0x8D || code == 0xAD || code == 'Y' || code == 'y';
}
