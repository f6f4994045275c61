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

// A wait at least this long sleeps on the system's own timeout, not the waitable timer.
constexpr int64_t LONG_WAIT_US = 50000;

void dispatch_messages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) platform_exit(0, true);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// While the window is put away, the game stands in the call it made and the program sleeps
// until a message comes (the window shown or activated again, a repaint, a close); the
// clock's start moves on by the time held, so the game finds its clock where it left it.
void hold_while_away() {
    if (!backend.away.away()) return;
    LARGE_INTEGER from, to;
    QueryPerformanceCounter(&from);
    while (backend.away.away()) {
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        dispatch_messages();
    }
    QueryPerformanceCounter(&to);
    backend.start.QuadPart += to.QuadPart - from.QuadPart;
}

// Handles every waiting message, then redraws the window if the picture changed.
void pump_messages() {
    dispatch_messages();
    hold_while_away();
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
// Every call to the message queue is a round trip to the system (under Wine, to wineserver),
// so a wait makes one when it sleeps and looks at the queue only when that wakes it.
int64_t window_wait_until(int64_t, int64_t deadlineUs, bool untilKey) {
    refresh();
    for (;;) {
        uint16_t word;
        int64_t now = now_us();
        if (now >= deadlineUs || (untilKey && keybuf_peek(&word))) return now;
        // Nothing of the game runs while it waits, so the picture cannot change meanwhile: the
        // wait sleeps to its end, woken earlier only by a message (a key, a repaint, a close).
        // MWMO_INPUTAVAILABLE wakes for messages already in the queue too.
        int64_t step = deadlineUs - now;
        // A short wait (a retrace, a tick) needs the high-resolution timer, which the system's
        // own timeouts lack (15.6 ms steps on Windows); a long one (the idle polls) does not,
        // and spares setting it.
        LARGE_INTEGER due;
        due.QuadPart = -std::max<int64_t>(step * 10, 1); // relative, in 100 ns
        DWORD ms = static_cast<DWORD>((step + 999) / 1000);
        DWORD woke;
        DWORD messages = WAIT_OBJECT_0;
        if (step < LONG_WAIT_US && backend.timer &&
            SetWaitableTimer(backend.timer, &due, 0, nullptr, nullptr, FALSE)) {
            woke = MsgWaitForMultipleObjectsEx(1, &backend.timer, INFINITE, QS_ALLINPUT,
                                               MWMO_INPUTAVAILABLE);
            messages = WAIT_OBJECT_0 + 1;
        } else {
            woke = MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
        if (woke == messages || woke == WAIT_FAILED)
            pump_messages();
        else
            windowWaits.lastPumpUs = now_us(); // the queue was empty all along
    }
}
