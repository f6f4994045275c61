// SPDX-License-Identifier: GPL-3.0-or-later
// The headless backend: the whole program on a virtual clock, for tests and the replay tool.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/png/png_write.h"
#include "platform/shared/keybuf.h"
#include "platform/shared/pacing.h"
#include "platform/shared/vga.h"

namespace {

// A wait for a key looks for one this often.
constexpr uint64_t KEY_WAIT_STEP_US = 1000;

// Everything the backend keeps between calls besides the VGA state (platform/shared).
struct Machine {
    PlatformAlphabet alphabet = PlatformAlphabet::System;
    uint64_t nowUs = 0;
    int64_t startCalendar = 0;
    uint64_t limitUs = UINT64_MAX;
    bool exitThrows = false;
    bool jumps = false;
    bool advancing = false; // running actions or the observer: no nested running
    std::multimap<uint64_t, std::function<void()>> actions;
    std::function<void()> observer;
    uint64_t observeEveryUs = 0; // 0: after every move
    uint64_t lastObservedUs = 0;
    // The program or an action has run since the observer's last call: it may see news.
    bool unseen = true;
    HeadlessCall currentCall = HeadlessCall::Clock;
    uint64_t lastReadTick = UINT64_MAX;
    bool lastReadSawNewTick = true; // the last clock read saw the tick change
    // Before this moment a move of the clock only moves it: no action falls due, the observer
    // does not look, the limit is not passed. 0 when not known (every change of the actions,
    // the observer or the limit sets it so): the next move takes the long way and finds it.
    // The key polls of a menu's idle loop, tens of thousands in a game, take the short way.
    uint64_t quietUntil = 0;
    std::string notice; // what platform_notice was told last
};
Machine m;

uint64_t quiet_until() {
    uint64_t quiet = m.limitUs == UINT64_MAX ? UINT64_MAX : m.limitUs + 1;
    if (!m.actions.empty()) quiet = std::min(quiet, m.actions.begin()->first);
    if (m.observer)
        quiet = m.observeEveryUs == 0 ? 0 : std::min(quiet, m.lastObservedUs + m.observeEveryUs);
    return quiet;
}

[[noreturn]] void end_at_limit() {
    m.nowUs = m.limitUs;
    m.advancing = false;
    platform_exit(124, true);
}

void run_action() {
    auto it = m.actions.begin();
    m.nowUs = std::max(m.nowUs, it->first);
    auto action = std::move(it->second);
    m.actions.erase(it);
    m.unseen = true;
    action();
}

// The observer's turn at the moment the clock has just reached. One that looks every so
// often is left out when nothing has run since its last call: it would see the same again.
void observe() {
    if (!m.observer) return;
    if (m.observeEveryUs == 0) return m.observer();
    if (m.nowUs - m.lastObservedUs < m.observeEveryUs) return;
    m.lastObservedUs = m.nowUs;
    if (!m.unseen) return;
    m.unseen = false;
    m.observer();
}

// advance_to where something may be due on the way.
[[gnu::noinline]] void advance_through(uint64_t target) {
    if (target > m.limitUs) {
        m.nowUs = m.limitUs;
        platform_exit(124, true);
    }
    if (m.advancing) { // an action or the observer asked for the time: no nested running
        m.nowUs = std::max(m.nowUs, target);
        return;
    }
    m.advancing = true;
    while (!m.actions.empty() && m.actions.begin()->first <= target) run_action();
    m.nowUs = std::max(m.nowUs, target);
    observe();
    m.advancing = false;
    m.quietUntil = quiet_until();
}

// Moves the clock to target in one step, running the actions that fall due on the way in time
// order, then the observer.
inline void advance_to(uint64_t target) {
    uint64_t to = std::max(m.nowUs, target);
    if (to < m.quietUntil)
        m.nowUs = to;
    else
        advance_through(target);
}

void advance(uint64_t us) {
    advance_to(m.nowUs + us);
}

// A jump stands for the steps a stepping clock would make from now, each of step, up to its
// end: at each it would run the actions due by then and call the observer. The jump stops
// only at the steps where something is due, so that every action runs, and the observer is
// called, at the moment the steps give them.

// The first of the steps from `from` that ends at or after us.
uint64_t step_at_or_after(uint64_t from, uint64_t step, uint64_t us) {
    if (us <= from) return from + step;
    uint64_t n = (us - from + step - 1) / step;
    return n > (UINT64_MAX - from) / step ? UINT64_MAX : from + n * step;
}

// The next moment, after the step that ends at from, at which something is due: an action,
// or the observer's call when something has run since its last.
uint64_t next_due(uint64_t from, uint64_t step) {
    uint64_t due = UINT64_MAX;
    if (!m.actions.empty()) due = step_at_or_after(from, step, m.actions.begin()->first);
    if (m.observer && (m.observeEveryUs == 0 || m.unseen)) {
        uint64_t at = m.observeEveryUs == 0
                          ? from + step
                          : step_at_or_after(from, step, m.lastObservedUs + m.observeEveryUs);
        due = std::min(due, at);
    }
    return due;
}

// The observer's calls left out on the steps from `from` up to before `until`, with nothing
// run since its last call: it keeps the rhythm it would have had.
void skip_looks(uint64_t from, uint64_t step, uint64_t until) {
    if (!m.observer || m.observeEveryUs == 0) return;
    uint64_t first = step_at_or_after(from, step, m.lastObservedUs + m.observeEveryUs);
    if (first >= until) return;
    uint64_t every = step_at_or_after(0, step, m.observeEveryUs); // the looks' spacing
    m.lastObservedUs = first + (until - 1 - first) / every * every;
}

// Jumps over the steps from now to target (a step's end), stopping where something is due; with
// forKey, ends at the first step after which a key is waiting. Past the limit, ends the run at
// the limit, as the steps would.
void jump_to(uint64_t target, uint64_t step, bool forKey) {
    m.advancing = true;
    m.quietUntil = 0; // the jump runs actions and the observer itself
    uint64_t at = m.nowUs;
    for (;;) {
        uint64_t next = next_due(at, step);
        if (next == UINT64_MAX && forKey) {
            // Nothing will ever come: no action is pending and the observer has seen it all.
            if (m.limitUs != UINT64_MAX) end_at_limit();
            m.advancing = false;
            platform_exit(124, true);
        }
        if (next > target) break;
        if (next > m.limitUs) end_at_limit();
        skip_looks(at, step, next);
        while (!m.actions.empty() && m.actions.begin()->first <= next) run_action();
        m.nowUs = at = next;
        observe();
        uint16_t word;
        if (forKey && keybuf_peek(&word)) {
            m.advancing = false;
            return;
        }
    }
    if (target > m.limitUs) end_at_limit();
    skip_looks(at, step, target + 1);
    m.nowUs = target;
    m.advancing = false;
}

} // namespace

void platform_start(const PlatformOptions&) {}

void platform_set_graphics_mode(bool graphics) {
    vga.graphics = graphics;
}

void platform_set_alphabet(PlatformAlphabet alphabet) {
    m.alphabet = alphabet;
}

void platform_wait_retrace() {
    m.currentCall = HeadlessCall::Retrace;
    m.unseen = true;
    advance_to(static_cast<uint64_t>(next_retrace_us(static_cast<int64_t>(m.nowUs))));
}

bool platform_key_peek(uint16_t* word) {
    m.currentCall = HeadlessCall::KeyPeek;
    m.unseen = true;
    advance(HEADLESS_STEP_US);
    return keybuf_peek(word);
}

uint16_t platform_key_take() {
    m.currentCall = HeadlessCall::KeyTake;
    m.unseen = true;
    uint16_t word;
    while (!keybuf_pop(&word)) {
        if (m.jumps && !m.advancing) {
            jump_to(UINT64_MAX, KEY_WAIT_STEP_US, true);
            continue;
        }
        // Nothing will ever come: no action is pending and no observer can type.
        if (m.actions.empty() && !m.observer) {
            if (m.limitUs != UINT64_MAX) advance_to(m.limitUs + 1);
            platform_exit(124, true);
        }
        advance(KEY_WAIT_STEP_US);
    }
    return word;
}

uint64_t platform_ms() {
    // A read right after one that saw no new tick belongs to a loop that waits for the next:
    // its reads would all see the same tick until the one at or after the tick's first
    // millisecond.
    bool busy = m.currentCall == HeadlessCall::Clock && !m.lastReadSawNewTick;
    m.currentCall = HeadlessCall::Clock;
    m.unseen = true;
    if (busy && m.jumps && !m.advancing) {
        auto tick = static_cast<uint64_t>(next_tick_us(static_cast<int64_t>(m.nowUs)));
        jump_to(step_at_or_after(m.nowUs, HEADLESS_STEP_US, tick), HEADLESS_STEP_US, false);
    } else {
        advance(HEADLESS_STEP_US);
    }
    uint64_t ms = m.nowUs / 1000;
    uint64_t tick = platform_tick_of(ms);
    m.lastReadSawNewTick = tick != m.lastReadTick;
    m.lastReadTick = tick;
    return ms;
}

void platform_sleep(uint16_t ms) {
    m.currentCall = HeadlessCall::Sleep;
    m.unseen = true;
    advance(uint64_t{ms} * 1000);
}

int64_t platform_calendar_time() {
    return m.startCalendar + static_cast<int64_t>(m.nowUs / 1000000);
}

const char* platform_data_path(const char* name, char* buf, size_t size) {
    std::snprintf(buf, size, "%s", name);
    return buf;
}

// The virtual machine has one folder: the current directory, for the data files and the
// record file alike (the replay tool's --dir).
const char* platform_data_place(int index, char* buf, size_t size) {
    if (index != 0) return nullptr;
    if (!getcwd(buf, size)) std::snprintf(buf, size, ".");
    return buf;
}

const char* platform_record_path(const char* name, char* buf, size_t size) {
    // A name cut short would be another file's.
    return static_cast<size_t>(std::snprintf(buf, size, "%s", name)) < size ? buf : nullptr;
}

void platform_notice(const char* utf8) {
    m.notice = utf8;
}

const char* headless_notice() {
    return m.notice.c_str();
}

void platform_console_line(const char* utf8, bool to_stderr) {
    std::FILE* f = to_stderr ? stderr : stdout;
    std::fprintf(f, "%s\n", utf8);
    std::fflush(f);
}

void platform_exit(int status, bool cleanup) {
    if (m.exitThrows) throw HeadlessExit{status};
    if (cleanup) std::exit(status);
    std::fflush(stdout);
    std::_Exit(status);
}

void headless_reset(int64_t start_calendar_time) {
    vga_reset();
    m.alphabet = PlatformAlphabet::System;
    m.nowUs = 0;
    m.startCalendar = start_calendar_time;
    m.limitUs = UINT64_MAX;
    m.jumps = false;
    m.actions.clear();
    m.observer = nullptr;
    m.observeEveryUs = 0;
    m.lastObservedUs = 0;
    m.unseen = true;
    m.advancing = false;
    m.currentCall = HeadlessCall::Clock;
    m.lastReadTick = UINT64_MAX;
    m.lastReadSawNewTick = true;
    m.quietUntil = 0;
    m.notice.clear();
    keybuf_clear();
    headless_keep_sound(false);
}

uint64_t headless_now_us() {
    return m.nowUs;
}

HeadlessCall headless_current_call() {
    return m.currentCall;
}

void headless_at(uint64_t at_us, std::function<void()> action) {
    m.quietUntil = 0;
    m.actions.emplace(at_us, std::move(action));
}

void headless_set_observer(std::function<void()> fn, uint64_t every_us) {
    m.quietUntil = 0;
    m.observer = std::move(fn);
    m.observeEveryUs = every_us;
    m.lastObservedUs = m.nowUs;
    m.unseen = true;
}

void headless_set_jumps(bool jumps) {
    m.jumps = jumps;
}

void headless_set_limit(uint64_t limit_us) {
    m.quietUntil = 0;
    m.limitUs = limit_us;
}

void headless_set_exit_throws(bool throws) {
    m.exitThrows = throws;
}

bool headless_push_key(uint16_t word) {
    return keybuf_push(word);
}

bool headless_graphics_mode() {
    return vga.graphics;
}

PlatformAlphabet headless_alphabet() {
    return m.alphabet;
}

const uint8_t* headless_dac() {
    return vga.dac;
}

bool headless_snap(const char* path) {
    if (!strip.shown)
        return png_write_indexed(path, vga.display, PLATFORM_WIDTH, PLATFORM_HEIGHT, vga.dac);
    // The whole frame: the picture through the DAC, the strip's own colours under it.
    std::vector<uint8_t> rgb(PLATFORM_PIXELS * 3 + PLATFORM_STRIP_BYTES);
    for (int i = 0; i < PLATFORM_PIXELS; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[static_cast<size_t>(i) * 3 + static_cast<size_t>(c)] =
                platform_dac_to_8bit(vga.dac[vga.display[i] * 3 + c]);
    std::memcpy(rgb.data() + PLATFORM_PIXELS * 3, strip.rgb, PLATFORM_STRIP_BYTES);
    return png_write_rgb(path, rgb.data(), PLATFORM_WIDTH, PLATFORM_HEIGHT + PLATFORM_STRIP_HEIGHT);
}
