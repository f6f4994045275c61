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

// Longer waits sleep in steps of this; any event wakes them earlier.
constexpr int MAX_WAIT_STEP_MS = 100;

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
    wait_until(next_retrace_us(now_us()), false);
    refresh(false);
}

bool platform_key_peek(uint16_t* word) {
    backend.call = 'k';
    check_terminate();
    int64_t now = now_us();
    if (backend.busy.poll_sleeps(now, keybuf_peek(word)))
        wait_until(now + POLL_WAIT_US, true);
    else if (now - backend.lastPumpUs >= REFRESH_US)
        pump_events();
    backend.busy.poll_done(now_us());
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
    if (backend.busy.clock_sleeps(now))
        wait_until(next_tick_us(now), false);
    else if (!backend.busy.clock_is_tight(now) && now - backend.lastPumpUs >= REFRESH_US)
        pump_events();
    now = now_us();
    backend.busy.clock_read(now);
    return static_cast<uint64_t>(now / 1000);
}

void platform_sleep(uint16_t ms) {
    backend.call = 's';
    wait_until(now_us() + int64_t{ms} * 1000, false);
}

int64_t platform_calendar_time() {
    return static_cast<int64_t>(std::time(nullptr));
}
