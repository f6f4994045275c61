// SPDX-License-Identifier: GPL-3.0-or-later
// The pacing of the game's waits on the real-clock backends, on a fake clock: when a busy loop
// sleeps, and when the next tick and the next retrace begin.
#include "platform/shared/pacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The polls (counted from 1) that sleep, in a loop of empty polls 10 us apart.
std::vector<int> sleeping_polls(BusyLoops& busy, int polls, int64_t& now) {
    std::vector<int> sleeping;
    for (int n = 1; n <= polls; ++n, now += 10) {
        if (busy.poll_sleeps(now, false)) sleeping.push_back(n);
        busy.poll_done(now);
    }
    return sleeping;
}

TEST(Pacing, ATightLoopOfEmptyPollsSleepsOnceEveryThousandPasses) {
    BusyLoops busy;
    int64_t now = 5000;
    EXPECT_EQ(sleeping_polls(busy, 2500, now), (std::vector<int>{1000, 2000}));
}

// What comes between 999 empty polls and the rest of the loop: whether the count of empty
// polls starts again.
TEST(Pacing, AWaitingKeyOrAPauseStartsTheCountAgain) {
    struct Case {
        const char* what;
        bool keyWaiting;
        int64_t pauseUs;
        std::vector<int> sleeping; // of the 1200 polls after it
    } cases[] = {
        {"a poll that finds a key", true, 10, {1000}},
        {"a pause of more than a millisecond", false, 1001, {1000}},
        {"a pause of a millisecond", false, 1000, {1, 1001}},
    };
    for (const Case& c : cases) {
        BusyLoops busy;
        int64_t now = 5000;
        sleeping_polls(busy, 999, now);
        now += c.pauseUs - 10;
        if (c.keyWaiting) {
            EXPECT_FALSE(busy.poll_sleeps(now, true)) << c.what;
            busy.poll_done(now);
            now += 10;
        }
        EXPECT_EQ(sleeping_polls(busy, 1200, now), c.sleeping) << c.what;
    }
}

TEST(Pacing, AClockReadRightAfterOneInTheSameTickSleepsToTheNextTick) {
    BusyLoops busy;
    EXPECT_FALSE(busy.clock_sleeps(100000)); // the first read in a while
    busy.clock_read(100000);                 // tick 1
    EXPECT_FALSE(busy.clock_sleeps(100500)); // the read right after a new tick
    busy.clock_read(100500);
    EXPECT_TRUE(busy.clock_sleeps(101000)); // a loop waiting for tick 2
    EXPECT_EQ(next_tick_us(101000), 110000);
    busy.clock_read(110000);
    EXPECT_FALSE(busy.clock_sleeps(110200)) << "the caller takes the new tick once more";
    busy.clock_read(110200);
    EXPECT_FALSE(busy.clock_sleeps(111300)) << "more than a millisecond later: no loop";
}

TEST(Pacing, TicksAndRetracesBeginAtTheirOwnMoments) {
    struct Moment {
        int64_t at, nextTick, nextRetrace;
    } moments[] = {
        {0, 55000, 14286},      // tick 1 begins at 54.945 ms: the clock shows it at 55
        {14285, 55000, 14286},  //
        {14286, 55000, 28572},  // a retrace that begins now is not the next one
        {54999, 55000, 57143},  //
        {55000, 110000, 57143}, //
        {3600000000, 3600055000, 3600000000 + 14286}, // an hour: tick 65520, then 65521
    };
    for (const Moment& m : moments) {
        EXPECT_EQ(next_tick_us(m.at), m.nextTick) << m.at;
        EXPECT_EQ(next_retrace_us(m.at), m.nextRetrace) << m.at;
    }
    // A virtual clock may stand at the end of a script's longest wait.
    EXPECT_EQ(next_retrace_us(144115188075855000), 144115188075857143);
}

} // namespace
