// SPDX-License-Identifier: GPL-3.0-or-later
// The headless backend's own controls: a virtual clock that moves only when the program asks
// for the time, waits or polls, scripted keys and actions at given virtual times, snapshots.
//
// The clock steps: a clock read or a key poll moves it by HEADLESS_STEP_US, a wait for a key by
// a millisecond at a time until one comes, a delay or a retrace wait to its end. With jumps
// on, it goes straight over the steps at which nothing can happen: a busy loop of clock reads
// (a read right after one that saw no new tick) to the read that sees the next tick, a wait
// for a key to the step after which one is waiting. Every read, action and observer call
// still comes at the moment the steps give it, so the program sees the same times; only a
// loop of clock reads runs fewer passes, which is why none may count them (the game's waiting
// loops count key polls, and those never jump).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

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
// The notice the program gave the player last (platform_notice), "" for none.
const char* headless_notice();
// Runs action when the virtual clock reaches at_us (at once when it already has).
void headless_at(uint64_t at_us, std::function<void()> action);
// Called after every move of the clock (with jumps on, at every step a jump goes over). With
// every_us, an observer that only looks at what the program shows: called at the first move at
// least every_us after its last call, and left out there when neither the program nor an
// action has run since, as it would see the same.
void headless_set_observer(std::function<void()> observer, uint64_t every_us = 0);
// Jumps on or off (off after headless_reset).
void headless_set_jumps(bool jumps);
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
// Writes the display memory seen through the DAC as a 320x200 PNG; while the helpers' strip
// is on, the whole frame, with the strip under the picture.
bool headless_snap(const char* path);

// Keeps every sound the program plays from now on, mixed on the virtual clock at
// PLATFORM_SOUND_RATE (false: keeps none, the default after headless_reset).
void headless_keep_sound(bool keep);
// The sound kept so far, with what still plays heard to its end.
const std::vector<int16_t>& headless_sound();
// Writes it as a WAV file (mono, 16-bit); false when the file cannot be written.
bool headless_write_sound(const char* path);
