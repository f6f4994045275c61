// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows backend's clock and waits: the performance counter, and a waitable timer that
// also wakes for the window's messages; the calls the shared waits of the contract
// (platform/shared/window.cpp) are made of.
#include <algorithm>

#include "backend.h"
#include "platform/shared/keybuf.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// Longer waits sleep in steps of this; a message wakes them earlier.
constexpr int64_t MAX_WAIT_STEP_US = 100000;

// Handles every waiting message, then redraws the window if the picture changed.
void pump_messages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) platform_exit(0, true);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    windowWaits.lastPumpUs = now_us();
    refresh();
}

} // namespace

int64_t now_us() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    int64_t ticks = now.QuadPart - backend.start.QuadPart;
    int64_t freq = backend.frequency.QuadPart ? backend.frequency.QuadPart : 1;
    return ticks / freq * 1000000 + ticks % freq * 1000000 / freq;
}

void start_timer() {
    QueryPerformanceFrequency(&backend.frequency);
    QueryPerformanceCounter(&backend.start);
    backend.timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                           TIMER_ALL_ACCESS);
    if (!backend.timer)
        backend.timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

// --- The calls the shared waits make -----------------------------------------------------

int64_t window_now_us() {
    return now_us();
}

int64_t window_pump(int64_t) {
    pump_messages();
    return now_us();
}

// Sleeps until the moment (or a key, untilKey), handling the window's messages meanwhile.
int64_t window_wait_until(int64_t, int64_t deadlineUs, bool untilKey) {
    pump_messages();
    for (;;) {
        uint16_t word;
        int64_t now = now_us();
        if (now >= deadlineUs || (untilKey && keybuf_peek(&word))) return now;
        int64_t step =
            std::min({deadlineUs - now, MAX_WAIT_STEP_US,
                      std::max<int64_t>(backend.lastRefreshUs + WINDOW_REFRESH_US - now, 1)});
        LARGE_INTEGER due;
        due.QuadPart = -std::max<int64_t>(step * 10, 1); // relative, in 100 ns
        if (backend.timer && SetWaitableTimer(backend.timer, &due, 0, nullptr, nullptr, FALSE))
            MsgWaitForMultipleObjects(1, &backend.timer, FALSE, INFINITE, QS_ALLINPUT);
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>((step + 999) / 1000),
                                      QS_ALLINPUT);
        pump_messages();
    }
}
