// SPDX-License-Identifier: GPL-3.0-or-later
// What every window backend (SDL, Windows) does alike: its title, and the waits of the
// platform contract (platform_wait_retrace, platform_key_peek, platform_key_take, platform_ms,
// platform_sleep), which pace the game's busy loops by pacing.h over the few calls below that
// each backend makes on its own system. Defined once in window.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/shared/pacing.h"

// The window's title, in UTF-8: the alphabet the letter keys give («Кто там? — РУС» or
// «— LAT»), after it the notice, where there is one (platform_notice), and «пауза» while the
// window is put away.
std::string window_title(bool russian, const std::string& notice, bool away);

// Whether the window is put away: minimised, hidden or without the keyboard. While it is, the
// backend holds the game where it is, as the page does in a hidden tab: the game's clock
// leaves that time out, no pass of its loops runs and nothing is drawn, so that a visitor
// waiting at the door waits on.
struct WindowAway {
    bool minimised = false;
    bool hidden = false;
    bool unfocused = false;
    bool away() const { return minimised || hidden || unfocused; }
};

// The shortest time between two redraws, and between two looks at the window's events.
constexpr int64_t WINDOW_REFRESH_US = 1000000 / PLATFORM_RETRACE_HZ;

// What the waits remember between calls.
struct WindowWaits {
    BusyLoops busy;
    int64_t lastPumpUs = -1000000; // when the window's events were last handled
    // The waiting call the program is in, for a log of the redraws: c a clock read (the frame
    // pacing), k a key poll, t a key taken, s a sleep, r a retrace wait, - none yet.
    char call = '-';
};
extern WindowWaits windowWaits;

// --- Given by the backend ------------------------------------------------------------------

// The backend's clock in microseconds since the start; also where it ends the program when
// its system asked it to (a signal).
int64_t window_now_us();
// Handles every waiting event of the window, then redraws it if due; nowUs is the clock just
// read, and the clock after is returned. Sets windowWaits.lastPumpUs.
int64_t window_pump(int64_t nowUs);
// Sleeps from nowUs until the clock reaches deadlineUs (or, with untilKey, until a key is
// waiting), handling events and redrawing the window in between; returns the time it ended.
int64_t window_wait_until(int64_t nowUs, int64_t deadlineUs, bool untilKey);
// A retrace began: the picture drawn up to it is shown now, however soon after the last.
void window_show_frame();
