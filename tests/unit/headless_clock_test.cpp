// SPDX-License-Identifier: GPL-3.0-or-later
// The headless clock's jumps: a small program of paced frames, retrace waits, delays, key polls
// and waits for keys, with scripted keys and an observer that types what it sees, runs the same
// on a clock that jumps as on one that steps: every frame ends at the same time and tick, every
// key comes and is read at the same time, the observer sees each change at the same moment,
// and a run that reaches its limit ends there alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sys/keyboard.h"
#include "sys/services.h"
#include "tests/unit/test_support.h"

namespace {

struct Trace {
    std::vector<std::string> events; // what the program and the observer saw, with the time
    std::vector<uint64_t> calls;     // an observer of every move: the moments it was called
    int status = 0;
    uint64_t endUs = 0;
    long busyReads = 0; // clock reads of the paced frames' waiting loops
};

int shown = 0; // what the program shows: the number of its frame

// Sixty frames, each paced to three ticks and then, by turns, a retrace wait, a delay, a
// look at the keys, a wait for a key the observer types late; then it takes keys until the
// limit.
Trace play(bool jumps, uint64_t observeEveryUs, uint64_t limitUs) {
    fresh_machine();
    headless_set_jumps(jumps);
    headless_set_limit(limitUs);
    Trace r;
    auto note = [&r](const std::string& what) {
        r.events.push_back(what + " at " + std::to_string(headless_now_us()));
    };
    int lastSeen = -1;
    headless_set_observer(
        [&] {
            if (observeEveryUs == 0) r.calls.push_back(headless_now_us());
            if (shown == lastSeen) return;
            lastSeen = shown;
            note("seen " + std::to_string(shown));
            // Typed after the frame has ended, for the wait that comes then.
            if (shown % 4 == 3)
                headless_at(headless_now_us() + 200000 + uint64_t(shown) * 1000,
                            [] { headless_push_key('w'); });
        },
        observeEveryUs);
    for (uint64_t at : {1234567u, 2000000u, 4321099u, 9999999u})
        headless_at(at, [&note] {
            note("action");
            headless_push_key('a');
        });
    shown = 0;
    try {
        int32_t last = sys_ticks();
        for (int frame = 0; frame < 60; ++frame) {
            shown = frame;
            while (sys_ticks() < last + 3) ++r.busyReads;
            last = sys_ticks();
            note("frame " + std::to_string(frame) + " tick " + std::to_string(last));
            if (frame % 5 == 1) platform_wait_retrace();
            if (frame % 7 == 2) sys_delay(13);
            if (int16_t k = kbd_peek())
                note("key " + std::to_string(k) + " read " + std::to_string(kbd_read()));
            if (frame % 4 == 3) note("waited for " + std::to_string(kbd_read()));
        }
        for (;;) note("then " + std::to_string(kbd_read()));
    } catch (const HeadlessExit& e) {
        r.status = e.status;
    }
    r.endUs = headless_now_us();
    headless_set_observer(nullptr);
    return r;
}

TEST(HeadlessClock, AJumpingClockRunsTheProgramAsASteppingOneDoes) {
    // Observers of every move, and of what the program shows at several rhythms (one that is
    // no whole number of steps); limits in a paced frame, in a wait for a key, in a delay,
    // and after everything.
    const uint64_t rhythms[] = {0, 1000, 3700, 5000};
    const uint64_t limits[] = {600000, 750000, 900000, 3000050, 7777777, 100000000};
    for (uint64_t every : rhythms)
        for (uint64_t limit : limits) {
            Trace stepping = play(false, every, limit);
            Trace jumping = play(true, every, limit);
            std::string what = "observer every " + std::to_string(every) + " us, limit " +
                               std::to_string(limit) + " us";
            EXPECT_EQ(jumping.events, stepping.events) << what;
            EXPECT_EQ(jumping.calls, stepping.calls) << what;
            EXPECT_EQ(jumping.status, 124) << what;
            EXPECT_EQ(jumping.status, stepping.status) << what;
            EXPECT_EQ(jumping.endUs, limit) << what;
            EXPECT_EQ(jumping.endUs, stepping.endUs) << what;
            if (limit == limits[5]) {
                auto last = [](const std::string& e) { return e.rfind("frame 59 ", 0) == 0; };
                EXPECT_TRUE(std::any_of(stepping.events.begin(), stepping.events.end(), last))
                    << what; // every frame ran
                // The waiting loops went straight to their ticks.
                EXPECT_LT(jumping.busyReads * 100, stepping.busyReads) << what;
            }
        }
}

TEST(HeadlessClock, AWaitForAKeyJumpsToTheStepAfterWhichItComes) {
    // A wait looks for a key every millisecond: one typed between two looks is taken at the
    // next, one typed at a look at that look.
    struct Case {
        uint64_t typedUs, takenUs;
    } cases[] = {{1, 1000}, {999, 1000}, {1000, 1000}, {1001, 2000}, {123456789, 123457000}};
    for (const Case& c : cases) {
        fresh_machine();
        headless_set_jumps(true);
        headless_at(c.typedUs, [] { headless_push_key('k'); });
        EXPECT_EQ(kbd_read(), 'k') << c.typedUs;
        EXPECT_EQ(headless_now_us(), c.takenUs) << c.typedUs;
    }
}

TEST(HeadlessClock, AWaitForAKeyThatNobodyCanTypeEndsTheRunAtItsLimit) {
    // An observer that has seen everything and types nothing, no action left: the run ends at
    // its limit, as it would a step at a time; with no limit, once the observer has looked
    // after the last action, where stepping would never end.
    for (uint64_t limit : {uint64_t{5000000}, UINT64_MAX}) {
        fresh_machine();
        headless_set_jumps(true);
        headless_set_limit(limit);
        headless_set_observer([] {}, 5000);
        headless_at(7000, [] {});
        int status = 0;
        try {
            kbd_read();
        } catch (const HeadlessExit& e) {
            status = e.status;
        }
        headless_set_observer(nullptr);
        EXPECT_EQ(status, 124);
        EXPECT_EQ(headless_now_us(), limit == UINT64_MAX ? 10000 : limit);
    }
}

TEST(HeadlessClock, WhatIsSetBetweenKeyPollsComesAtTheFirstStepThatReachesIt) {
    // Ten polls with nothing due, then an action for 1250 us, an observer that looks every
    // 250 us, or a limit at 1250 us, and ten polls more: each poll is a step of 100 us, and
    // what was set comes at the step that reaches it, however long nothing was due before.
    enum class Set { Action, Observer, Limit };
    struct Case {
        Set set;
        std::vector<std::string> events;
        int status;
    } cases[] = {
        {Set::Action,
         {"poll to 1100", "poll to 1200", "action at 1250", "poll to 1300", "poll to 1400",
          "poll to 1500", "poll to 1600", "poll to 1700", "poll to 1800", "poll to 1900",
          "poll to 2000"},
         0},
        {Set::Observer,
         {"poll to 1100", "poll to 1200", "look at 1300", "poll to 1300", "poll to 1400",
          "poll to 1500", "look at 1600", "poll to 1600", "poll to 1700", "poll to 1800",
          "look at 1900", "poll to 1900", "poll to 2000"},
         0},
        {Set::Limit, {"poll to 1100", "poll to 1200"}, 124},
    };
    for (const Case& c : cases) {
        fresh_machine();
        headless_set_jumps(true);
        std::vector<std::string> events;
        auto note = [&events](const char* what) {
            events.push_back(what + std::to_string(headless_now_us()));
        };
        uint16_t word;
        for (int i = 0; i < 10; ++i) platform_key_peek(&word);
        ASSERT_EQ(headless_now_us(), 1000u);
        switch (c.set) {
        case Set::Action:
            headless_at(1250, [&note] { note("action at "); });
            break;
        case Set::Observer:
            headless_set_observer([&note] { note("look at "); }, 250);
            break;
        case Set::Limit:
            headless_set_limit(1250);
            break;
        }
        int status = 0;
        try {
            for (int i = 0; i < 10; ++i) {
                platform_key_peek(&word);
                note("poll to ");
            }
        } catch (const HeadlessExit& e) {
            status = e.status;
        }
        headless_set_observer(nullptr);
        EXPECT_EQ(events, c.events) << static_cast<int>(c.set);
        EXPECT_EQ(status, c.status) << static_cast<int>(c.set);
        if (c.set == Set::Limit) {
            EXPECT_EQ(headless_now_us(), 1250u);
        }
    }
}

} // namespace
