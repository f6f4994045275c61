// SPDX-License-Identifier: GPL-3.0-or-later
// The headless backend: the whole program on a virtual clock, for tests and the replay tool.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unistd.h>
#include <utility>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/png/png_write.h"
#include "platform/shared/keybuf.h"
#include "platform/shared/pacing.h"
#include "platform/shared/vga.h"

namespace {

// Everything the backend keeps between calls besides the VGA state (platform/shared).
struct Machine {
    uint64_t nowUs = 0;
    int64_t startCalendar = 0;
    uint64_t limitUs = UINT64_MAX;
    bool exitThrows = false;
    bool advancing = false; // running actions or the observer: no nested running
    std::multimap<uint64_t, std::function<void()>> actions;
    std::function<void()> observer;
    HeadlessCall currentCall = HeadlessCall::Clock;
};
Machine m;

// Moves the clock to target, running the actions that fall due on the way in time order.
void advance_to(uint64_t target) {
    if (target > m.limitUs) {
        m.nowUs = m.limitUs;
        platform_exit(124, true);
    }
    if (m.advancing) { // an action or the observer asked for the time: no nested running
        m.nowUs = std::max(m.nowUs, target);
        return;
    }
    m.advancing = true;
    while (!m.actions.empty() && m.actions.begin()->first <= target) {
        auto it = m.actions.begin();
        m.nowUs = std::max(m.nowUs, it->first);
        auto action = std::move(it->second);
        m.actions.erase(it);
        action();
    }
    m.nowUs = std::max(m.nowUs, target);
    if (m.observer) m.observer();
    m.advancing = false;
}

void advance(uint64_t us) {
    advance_to(m.nowUs + us);
}

} // namespace

void platform_start(int, char**) {}

void platform_set_graphics_mode(bool graphics) {
    vga.graphics = graphics;
}

void platform_wait_retrace() {
    m.currentCall = HeadlessCall::Retrace;
    advance_to(static_cast<uint64_t>(next_retrace_us(static_cast<int64_t>(m.nowUs))));
}

bool platform_key_peek(uint16_t* word) {
    m.currentCall = HeadlessCall::KeyPeek;
    advance(HEADLESS_STEP_US);
    return keybuf_peek(word);
}

uint16_t platform_key_take() {
    m.currentCall = HeadlessCall::KeyTake;
    uint16_t word;
    while (!keybuf_pop(&word)) {
        // Nothing will ever come: no action is pending and no observer can type.
        if (m.actions.empty() && !m.observer) {
            if (m.limitUs != UINT64_MAX) advance_to(m.limitUs + 1);
            platform_exit(124, true);
        }
        advance(1000);
    }
    return word;
}

uint64_t platform_ms() {
    m.currentCall = HeadlessCall::Clock;
    advance(HEADLESS_STEP_US);
    return m.nowUs / 1000;
}

void platform_sleep(uint16_t ms) {
    m.currentCall = HeadlessCall::Sleep;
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
    m.nowUs = 0;
    m.startCalendar = start_calendar_time;
    m.limitUs = UINT64_MAX;
    m.actions.clear();
    m.observer = nullptr;
    m.advancing = false;
    keybuf_clear();
}

uint64_t headless_now_us() {
    return m.nowUs;
}

HeadlessCall headless_current_call() {
    return m.currentCall;
}

void headless_at(uint64_t at_us, std::function<void()> action) {
    m.actions.emplace(at_us, std::move(action));
}

void headless_set_observer(std::function<void()> fn) {
    m.observer = std::move(fn);
}

void headless_set_limit(uint64_t limit_us) {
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

const uint8_t* headless_dac() {
    return vga.dac;
}

bool headless_snap(const char* path) {
    return png_write_indexed(path, vga.display, PLATFORM_WIDTH, PLATFORM_HEIGHT, vga.dac);
}
