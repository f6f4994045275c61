// SPDX-License-Identifier: GPL-3.0-or-later
// The headless backend's own controls: a virtual clock that moves only when the program asks
// for the time, waits or polls, scripted keys and actions at given virtual times, snapshots.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/platform.h"

// What a clock read or a key poll costs in virtual time.
constexpr uint64_t HEADLESS_STEP_US = 100;

// Thrown by platform_exit when exits are caught (the replay tool and in-process tests), so the
// caller learns the status instead of the process ending.
struct HeadlessExit {
    int status;
};

// Which platform call moved the clock last: an observer can tell a key poll from a delay.
enum class HeadlessCall { Clock, KeyPeek, KeyTake, Sleep, Retrace };
HeadlessCall headless_current_call();

// Back to the start: clock 0, no keys, no actions, black display, graphics mode off.
void headless_reset(int64_t start_calendar_time = 0);
uint64_t headless_now_us();
// Runs action when the virtual clock reaches at_us (at once when it already has).
void headless_at(uint64_t at_us, std::function<void()> action);
// Called after every move of the clock.
void headless_set_observer(std::function<void()> observer);
// Ends the run with status 124 once the clock passes limit_us.
void headless_set_limit(uint64_t limit_us);
void headless_set_exit_throws(bool throws);
// Puts a key word into the type-ahead buffer now; false when the buffer was full.
bool headless_push_key(uint16_t word);
bool headless_graphics_mode();
// The alphabet the program asked the keys to give last (scripted keys are key words, which no
// alphabet changes).
PlatformAlphabet headless_alphabet();
const uint8_t* headless_dac();
// Writes the display memory seen through the DAC as a 320x200 PNG.
bool headless_snap(const char* path);
