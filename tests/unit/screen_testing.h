// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the screens share: typing keys when the program waits for them, reading
// texts off the screen, and the status a call ends the program with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/screen_reading.h"

namespace screens_testing {
// Types the keys one at a time, each when the program waits for one: blocked in kbd_read, or
// polling kbd_peek three times in a row with nothing waiting (a flush or a loop that
// discards keys stops at its first empty poll, so no key is typed into one). Before the key of
// index i, atWait(i) runs once; atWait(n), n the number of keys, runs at the first wait after the
// last key. onCall runs at every move of the clock. Takes the headless observer;
// headless_set_observer(nullptr) stops it.
void start_typing(std::vector<uint16_t> keys, std::function<void(size_t)> atWait = {},
                  std::function<void()> onCall = {});
size_t keys_typed();
// True when every ink pixel of the text (code page 866, one line), drawn at (x, y), has that
// colour on screen.
inline bool ink_is(const char* text, int x, int y, uint8_t colour) {
    return text_on_screen(text, x, y, colour);
}
// True when the text's cells show its ink on the paper colour and nothing else.
bool cells_show(const char* text, int x, int y, uint8_t ink, uint8_t paper);
// The program status a call ended with, or -1 when it returned.
int status_of(const std::function<void()>& call);
} // namespace screens_testing
