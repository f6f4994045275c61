// SPDX-License-Identifier: GPL-3.0-or-later
// How the backends that run on a real clock pace the game's waits: when the next tick of the
// game's clock and the next retrace begin, and how a busy loop of key polls or clock reads is
// told from ordinary calls, so that it sleeps instead of spinning. Times are microseconds of
// the backend's own clock; nothing here reads a clock, so the policy is tested on a fake one.
#pragma once

#include <cstdint>

// A tight loop of empty key polls sleeps once every this many passes, for POLL_WAIT_US (or
// until a key comes), so that one pass lasts about 0.1 ms: the menus count passes for their
// idle animation. Every wake-up costs processor time in the window system's or the browser's
// event handling, so the sleeps are few and long; a key that arrives ends the sleep at once.
constexpr int EMPTY_POLLS_PER_WAIT = 1000;
constexpr int64_t POLL_WAIT_US = 100000;
// Two clock reads or key polls closer than this belong to a busy loop.
constexpr int64_t TIGHT_CALL_US = 1000;

// The first whole millisecond at which the game's clock shows a tick after the one at us.
int64_t next_tick_us(int64_t us);
// The start of the first retrace after us (us >= 0; retraces at the multiples of 1/70 s,
// rounded up to the microsecond).
int64_t next_retrace_us(int64_t us);

// What a backend remembers of the game's last key polls and clock reads.
struct BusyLoops {
    int64_t lastPollUs = -1000000;
    int emptyPolls = 0;
    int64_t lastClockUs = -1000000;
    int64_t lastClockTick = -1;  // the game's tick at the last clock read
    bool clockSawNewTick = true; // that read saw the tick change

    // A key poll at nowUs, a key waiting or not. True when this poll is the one of a tight
    // loop of empty polls that sleeps (POLL_WAIT_US, or until a key comes).
    bool poll_sleeps(int64_t nowUs, bool keyWaiting);
    // The poll's own waiting or event handling ended at nowUs.
    void poll_done(int64_t nowUs) { lastPollUs = nowUs; }
    // A clock read at nowUs right after another: part of a busy loop.
    bool clock_is_tight(int64_t nowUs) const { return nowUs - lastClockUs < TIGHT_CALL_US; }
    // A busy loop of clock reads waits for a tick of the game's clock: it sleeps until the
    // next one begins, as nothing it looks at changes sooner. The read right after one that
    // saw a new tick returns at once: that loop has just ended, and its caller takes the tick
    // once more (pace_frame does), which must not cost it a tick.
    bool clock_sleeps(int64_t nowUs) const { return clock_is_tight(nowUs) && !clockSawNewTick; }
    // The clock read returns the time nowUs.
    void clock_read(int64_t nowUs);
};
