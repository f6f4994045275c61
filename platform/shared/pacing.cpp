// SPDX-License-Identifier: GPL-3.0-or-later
// The pacing of the game's waits.
#include "platform/shared/pacing.h"

#include "platform/platform.h"

namespace {

// Turns the clock's microseconds into the moment of the next tick or retrace, and tells from the
// spacing of calls when a polling loop may sleep.
constexpr int64_t US_PER_S = 1000000;

int64_t tick_of_us(int64_t us) {
    return static_cast<int64_t>(platform_tick_of(static_cast<uint64_t>(us / 1000)));
}

} // namespace

int64_t next_tick_us(int64_t us) {
    constexpr auto PER_10S = static_cast<int64_t>(PLATFORM_TICKS_PER_10S);
    int64_t next = tick_of_us(us) + 1;
    // Rounded up to a whole millisecond, since tick_of_us drops fractions: a moment earlier would
    // still read the old tick.
    return (next * 10000 + PER_10S - 1) / PER_10S * 1000;
}

// In unsigned arithmetic: a virtual clock may stand far beyond any real one.
int64_t next_retrace_us(int64_t us) {
    constexpr uint64_t HZ = PLATFORM_RETRACE_HZ, PER_S = US_PER_S;
    uint64_t next = static_cast<uint64_t>(us) * HZ / PER_S + 1;
    return static_cast<int64_t>((next * PER_S + HZ - 1) / HZ);
}

bool BusyLoops::poll_sleeps(int64_t nowUs, bool keyWaiting) {
    // A gap longer than TIGHT_CALL_US breaks the run of polls, so the count starts afresh.
    if (nowUs - lastPollUs > TIGHT_CALL_US) emptyPolls = 0;
    lastPollUs = nowUs;
    if (keyWaiting) {
        emptyPolls = 0;
        return false;
    }
    if (++emptyPolls < EMPTY_POLLS_PER_WAIT) return false;
    emptyPolls = 0;
    return true;
}

void BusyLoops::clock_read(int64_t nowUs) {
    int64_t tick = tick_of_us(nowUs);
    clockSawNewTick = tick != lastClockTick;
    lastClockTick = tick;
    lastClockUs = nowUs;
}
