// SPDX-License-Identifier: GPL-3.0-or-later
// The type-ahead buffer.
#include "platform/shared/keybuf.h"

#include "platform/platform.h"

namespace {

// Queues key words first in, first out in one ring: head is the slot of the oldest waiting word,
// and a push lands count slots after it, wrapped round the end.
struct Ring {
    uint16_t words[PLATFORM_KEY_BUFFER];
    int head = 0;
    int count = 0;
};
Ring ring;

} // namespace

bool keybuf_push(uint16_t word) {
    if (ring.count == PLATFORM_KEY_BUFFER) return false;
    ring.words[(ring.head + ring.count) % PLATFORM_KEY_BUFFER] = word;
    ++ring.count;
    return true;
}

bool keybuf_peek(uint16_t* word) {
    if (ring.count == 0) return false;
    *word = ring.words[ring.head];
    return true;
}

bool keybuf_pop(uint16_t* word) {
    if (!keybuf_peek(word)) return false;
    // From the last slot, 14 of 15, head wraps to 0.
    ring.head = (ring.head + 1) % PLATFORM_KEY_BUFFER;
    --ring.count;
    return true;
}

void keybuf_clear() {
    ring.head = ring.count = 0;
}
