// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's clock: milliseconds since start, sleeps, the 70 Hz retrace, and the
// waits of the game's busy loops, which pump the window's events and sleep instead of spinning:
// a busy loop of key polls until a key comes (keeping the pace of its passes), a busy loop of
// clock reads until the next tick of the game's clock.
#include <algorithm>
#include <ctime>
#include <thread>

#include "backend.h"
#include "platform/shared/keybuf.h"

namespace {

// A tight loop of empty key polls sleeps once every this many passes, so that one pass lasts
// about 0.1 ms, as before: the menus count passes for their idle animation. Every wake-up
// costs processor time in the window system's event handling, so the sleeps are few and long;
// a key that arrives ends the sleep at once.
constexpr int EMPTY_POLLS_PER_WAIT = 1000;
constexpr int POLL_WAIT_MS = 100;
// Two clock reads or key polls closer than this belong to a busy loop.
constexpr int64_t TIGHT_CALL_US = 1000;
// Longer waits sleep in steps of this; any event wakes them earlier.
constexpr int MAX_WAIT_STEP_MS = 100;
// The game's tick clock: 18.2 ticks a second, counted from platform_ms.
constexpr int64_t TICKS_PER_10S = 182;

// Handles the event (if any) and every other one waiting, then refreshes the window if due.
int64_t handle_events(const SDL_Event* first) {
    if (first) handle_event(*first);
    if (backend.sdlReady) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle_event(event);
    }
    backend.lastPumpUs = now_us();
    check_terminate();
    return refresh(true);
}

// The first millisecond at which the tick clock shows a tick after the one at ms.
int64_t next_tick_ms(int64_t ms) {
    int64_t tick = ms * TICKS_PER_10S / 10000;
    return ((tick + 1) * 10000 + TICKS_PER_10S - 1) / TICKS_PER_10S;
}

} // namespace

int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 backend.start)
        .count();
}

void pump_events() {
    check_terminate();
    handle_events(nullptr);
}

// SDL_WaitEventTimeout looks at the waiting events itself before it sleeps, so a sleeping
// program makes one call per step. It counts whole milliseconds, so a wait for a moment (a
// tick, the end of a delay, a retrace) sleeps its last fraction of one without it and meets
// the moment to a few tens of microseconds; a wait for a key has no moment to meet and
// rounds up instead, waking once.
void wait_until(int64_t deadlineUs, bool untilKey) {
    check_terminate();
    int64_t redrawUs = refresh(true);
    for (;;) {
        uint16_t word;
        int64_t now = now_us();
        if (now >= deadlineUs || (untilKey && keybuf_peek(&word))) return;
        int64_t step = std::min(deadlineUs, redrawUs) - now;
        int64_t ms =
            std::min<int64_t>(untilKey ? (step + 999) / 1000 : step / 1000, MAX_WAIT_STEP_MS);
        SDL_Event event;
        if (ms < 1 || !backend.sdlReady) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::max<int64_t>(step, 1)));
            redrawUs = refresh(true);
        } else if (SDL_WaitEventTimeout(&event, static_cast<int>(ms))) {
            redrawUs = handle_events(&event);
        } else {
            backend.lastPumpUs = now_us();
            check_terminate();
            redrawUs = refresh(true);
        }
    }
}

// --- The platform contract: retrace, keyboard, time ---------------------------------------

void platform_wait_retrace() {
    backend.call = 'r';
    int64_t now = now_us();
    int64_t next = (now * RETRACE_HZ / US_PER_S + 1) * US_PER_S;
    wait_until((next + RETRACE_HZ - 1) / RETRACE_HZ, false);
    refresh(false);
}

bool platform_key_peek(uint16_t* word) {
    backend.call = 'k';
    check_terminate();
    int64_t now = now_us();
    if (now - backend.lastPeekUs > TIGHT_CALL_US) backend.emptyPolls = 0;
    if (keybuf_peek(word)) {
        backend.emptyPolls = 0;
        if (now - backend.lastPumpUs >= REFRESH_US) pump_events();
    } else if (++backend.emptyPolls >= EMPTY_POLLS_PER_WAIT) {
        backend.emptyPolls = 0;
        wait_until(now + POLL_WAIT_MS * 1000, true);
    } else if (now - backend.lastPumpUs >= REFRESH_US) {
        pump_events();
    }
    backend.lastPeekUs = now_us();
    return keybuf_peek(word);
}

uint16_t platform_key_take() {
    backend.call = 't';
    uint16_t word;
    pump_events();
    while (!keybuf_pop(&word)) wait_until(now_us() + US_PER_S, true);
    return word;
}

uint64_t platform_ms() {
    backend.call = 'c';
    check_terminate();
    int64_t now = now_us();
    bool tight = now - backend.lastClockUs < TIGHT_CALL_US;
    // A busy loop of clock reads waits for a tick of the game's clock: it sleeps until the
    // next one begins, as nothing it looks at changes sooner. The read right after one that
    // saw a new tick returns at once: that loop has just ended, and its caller takes the
    // tick once more (pace_frame does), which must not cost it a tick.
    if (tight && !backend.clockSawNewTick)
        wait_until(next_tick_ms(now / 1000) * 1000, false);
    else if (!tight && now - backend.lastPumpUs >= REFRESH_US)
        pump_events();
    now = now_us();
    int64_t tick = now / 1000 * TICKS_PER_10S / 10000;
    backend.clockSawNewTick = tick != backend.lastClockTick;
    backend.lastClockTick = tick;
    backend.lastClockUs = now;
    return static_cast<uint64_t>(now / 1000);
}

void platform_sleep(uint16_t ms) {
    backend.call = 's';
    wait_until(now_us() + int64_t{ms} * 1000, false);
}

int64_t platform_calendar_time() {
    return static_cast<int64_t>(std::time(nullptr));
}
