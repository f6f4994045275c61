// SPDX-License-Identifier: GPL-3.0-or-later
// The waits of a window backend, over its clock, its event pump and its wait: a busy loop of
// key polls until a key comes sleeps now and then (keeping the pace of its passes), a busy
// loop of clock reads until the next tick of the game's clock sleeps until it, and an ordinary
// call handles the window's events once a refresh period.
#include "platform/shared/window.h"

#include <ctime>

#include "platform/platform.h"
#include "platform/shared/keybuf.h"

WindowWaits windowWaits;

std::string window_title(bool russian, const std::string& notice, bool away) {
    std::string title = russian ? "Кто там? — РУС" : "Кто там? — LAT";
    if (!notice.empty()) title += " — " + notice;
    return away ? title + " — пауза" : title;
}

void platform_wait_retrace() {
    windowWaits.call = 'r';
    int64_t now = window_now_us();
    window_wait_until(now, next_retrace_us(now), false);
    window_show_frame();
}

bool platform_key_peek(uint16_t* word) {
    WindowWaits& w = windowWaits;
    w.call = 'k';
    int64_t now = window_now_us();
    if (w.busy.poll_sleeps(now, keybuf_peek(word)))
        now = window_wait_until(now, now + POLL_WAIT_US, true);
    else if (now - w.lastPumpUs >= WINDOW_REFRESH_US)
        now = window_pump(now);
    w.busy.poll_done(now);
    return keybuf_peek(word);
}

uint16_t platform_key_take() {
    windowWaits.call = 't';
    uint16_t word;
    window_pump(window_now_us());
    while (!keybuf_pop(&word)) {
        int64_t now = window_now_us();
        window_wait_until(now, now + 1000000, true);
    }
    return word;
}

uint64_t platform_ms() {
    WindowWaits& w = windowWaits;
    w.call = 'c';
    int64_t now = window_now_us();
    if (w.busy.clock_sleeps(now))
        now = window_wait_until(now, next_tick_us(now), false);
    else if (!w.busy.clock_is_tight(now) && now - w.lastPumpUs >= WINDOW_REFRESH_US)
        now = window_pump(now);
    w.busy.clock_read(now);
    return static_cast<uint64_t>(now / 1000);
}

void platform_sleep(uint16_t ms) {
    windowWaits.call = 's';
    int64_t now = window_now_us();
    window_wait_until(now, now + int64_t{ms} * 1000, false);
}

int64_t platform_calendar_time() {
    return static_cast<int64_t>(std::time(nullptr));
}
