// What both backends share: the BIOS-style type-ahead buffer, key words and code page 866.
#pragma once

#include <cstddef>
#include <cstdint>

// Key words of keys without a character (scan code x 256), and of the keys the game tests.
enum : uint16_t {
    KEYWORD_CTRL_BREAK = 0x0000,
    KEYWORD_ESC = 0x011B,
    KEYWORD_BACKSPACE = 0x0E08,
    KEYWORD_TAB = 0x0F09,
    KEYWORD_ENTER = 0x1C0D,
    KEYWORD_SPACE = 0x3920,
    KEYWORD_F1 = 0x3B00, // F1..F10 are 0x3B00..0x4400
    KEYWORD_F11 = 0x8500,
    KEYWORD_F12 = 0x8600,
    KEYWORD_HOME = 0x4700,
    KEYWORD_UP = 0x4800,
    KEYWORD_PGUP = 0x4900,
    KEYWORD_LEFT = 0x4B00,
    KEYWORD_RIGHT = 0x4D00,
    KEYWORD_END = 0x4F00,
    KEYWORD_DOWN = 0x5000,
    KEYWORD_PGDN = 0x5100,
    KEYWORD_INS = 0x5200,
    KEYWORD_DEL = 0x5300,
};

// The type-ahead buffer: 15 key words deep; a key typed into a full buffer is lost, as the
// BIOS beeped and dropped it.
bool keybuf_push(uint16_t word);
bool keybuf_peek(uint16_t* word);
bool keybuf_pop(uint16_t* word);
void keybuf_clear();

// The key word of a character typed as text: the character code with no scan code.
inline uint16_t keyword_for_char(uint8_t cp866) {
    return cp866;
}

// Code page 866 code of a Unicode code point, or -1 when the code page has none.
int cp866_from_unicode(uint32_t codepoint);
// Unicode code point of a code page 866 byte.
uint32_t cp866_to_unicode(uint8_t code);
// Decodes one UTF-8 character from s (n bytes); returns its length (at least 1 for n > 0)
// and stores the code point, or 0xFFFD for a malformed sequence.
size_t utf8_decode(const char* s, size_t n, uint32_t* codepoint);
// Converts a code page 866 string to UTF-8 into out (size bytes, always terminated).
void cp866_to_utf8(const char* cp866, char* out, size_t size);
