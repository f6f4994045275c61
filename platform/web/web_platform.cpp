// SPDX-License-Identifier: GPL-3.0-or-later
// The browser backend: the game in a canvas of a web page, built with Emscripten.
//
// The game's loops wait as they did on the PC: key polls, clock reads, delays, retraces. Here
// every one of those waits sleeps through Asyncify (web_wait in library.js), which hands the
// browser its turn: it shows the canvas, delivers the keys and runs the page. A busy loop
// sleeps until something can change for it, so a waiting game costs next to no processor time
// in the tab; a tight loop of key polls reads the clock only now and then, as every read is a
// call out to the browser. Key events come in through web_key_down and web_key_up while the
// game sleeps, and go through the keyboard table the window uses. While the page is hidden the
// game sleeps on, and its clock leaves that time out (library.js keeps the sum in hiddenMs).
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/platform.h"
#include "platform/shared/keybuf.h"
#include "platform/shared/keys.h"

// The browser side, in library.js.
extern "C" {
void web_start(char* codeBuffer, char* keyBuffer, int bufferSize, double* hiddenMs);
void web_wait(double ms, int untilKey);
void web_present(const uint8_t* rgba, uint32_t border);
void web_graphics(int on);
void web_layout(int russian);
void web_fullscreen();
void web_console(const char* utf8, int toStderr);
void web_halt(int status);
}

namespace {

constexpr double RETRACE_HZ = 70;
// A tight loop of empty key polls sleeps once every this many passes, for this long: ten passes
// a millisecond, as in the window, since the menus count passes for their idle animation. The
// sleeps are fewer and longer than the window's (each wake-up costs the tab a little), which
// costs no answer time: a key that arrives ends the sleep at once.
constexpr int EMPTY_POLLS_PER_WAIT = 1000;
constexpr double POLL_WAIT_MS = 100;
// Key polls one after another, with no other call between, read the clock once every this
// many passes; they are a tight loop while that many of them take less than TIGHT_CALL_MS.
constexpr int PEEKS_PER_CLOCK_READ = 100;
// Two clock reads or key polls closer than this belong to a busy loop.
constexpr double TIGHT_CALL_MS = 1;
// However busy the game is, the browser gets its turn at least this often.
constexpr double MAX_BUSY_MS = 1000 / RETRACE_HZ;
// The game counts time in timer ticks of 18.2 a second (sys_ticks): a loop that reads the
// clock until the tick changes has nothing to look at before the next one.
constexpr int64_t TICKS_PER_10S = 182;
constexpr int TEXT_BYTES = 64;

// The game's last call to the platform, to tell a loop of key polls alone.
enum class Call { OTHER, PEEK };

struct Web {
    double startMs = 0;
    // The time the page has been hidden, left out of the clock.
    double hiddenMs = 0;
    uint8_t display[PLATFORM_PIXELS] = {};
    uint8_t dac[PLATFORM_DAC_BYTES] = {};
    uint8_t border = 0;
    bool graphics = false;
    // What the canvas shows now, to tell whether it needs drawing.
    bool shownValid = false;
    uint8_t shownDisplay[PLATFORM_PIXELS] = {};
    uint8_t shownDac[PLATFORM_DAC_BYTES] = {};
    uint8_t shownBorder = 0;
    uint8_t rgba[PLATFORM_PIXELS * 4] = {};
    KeyboardState keyboard;
    // The key event's KeyboardEvent.code and .key, written by library.js.
    char code[TEXT_BYTES] = {};
    char key[TEXT_BYTES] = {};
    // Waits.
    double lastYieldMs = 0;
    double lastPeekMs = -1000;
    double lastClockMs = -1000;
    int64_t lastClockTick = -1;
    bool clockTickChanged = false;
    int emptyPolls = 0;
    int peeksUnread = 0;
    Call lastCall = Call::OTHER;
};

Web web;

double now_ms() {
    return emscripten_get_now() - web.startMs - web.hiddenMs;
}

int64_t tick_of(double ms) {
    return static_cast<int64_t>(ms) * TICKS_PER_10S / 10000;
}

// The first millisecond of the tick after the one ms lies in.
double next_tick_ms(double ms) {
    int64_t next = tick_of(ms) + 1;
    return static_cast<double>((next * 10000 + TICKS_PER_10S - 1) / TICKS_PER_10S);
}

// Draws the canvas when the picture, the palette or the border changed.
void refresh() {
    if (!web.graphics) return;
    if (web.shownValid && web.border == web.shownBorder &&
        std::memcmp(web.shownDisplay, web.display, sizeof web.display) == 0 &&
        std::memcmp(web.shownDac, web.dac, sizeof web.dac) == 0)
        return;
    std::memcpy(web.shownDisplay, web.display, sizeof web.display);
    std::memcpy(web.shownDac, web.dac, sizeof web.dac);
    web.shownBorder = web.border;
    web.shownValid = true;
    uint8_t palette[256][4];
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) palette[i][c] = platform_dac_to_8bit(web.dac[3 * i + c]);
        palette[i][3] = 255;
    }
    for (int i = 0; i < PLATFORM_PIXELS; ++i)
        std::memcpy(web.rgba + 4 * i, palette[web.display[i]], 4);
    const uint8_t* b = palette[web.border];
    web_present(web.rgba, uint32_t{b[0]} << 16 | uint32_t{b[1]} << 8 | b[2]);
}

// Shows the picture and sleeps ms milliseconds (ms < 0: until a key arrives), or until a key
// arrives when untilKey.
void sleep_ms(double ms, bool untilKey) {
    refresh();
    web_wait(ms, untilKey ? 1 : 0);
    web.lastYieldMs = now_ms();
}

// Sleeps until the clock reaches deadlineMs.
void wait_until(double deadlineMs) {
    for (;;) {
        double left = deadlineMs - now_ms();
        if (left <= 0) return;
        sleep_ms(std::ceil(left), false);
    }
}

// A loop that does not sleep still lets the browser have its turn now and then.
void yield_if_busy(double now) {
    if (now - web.lastYieldMs >= MAX_BUSY_MS) sleep_ms(0, false);
}

} // namespace

// --- The browser's calls: keys -------------------------------------------------------------

// A key went down; the event's code and key are in the buffers. Returns 1 when the page keeps
// the key from the browser, plus 2 when a key word was queued.
extern "C" EMSCRIPTEN_KEEPALIVE int web_key_down(int flags) {
    KeyMods mods;
    mods.shift = flags & 1;
    mods.ctrl = flags & 2;
    mods.alt = flags & 4;
    mods.caps = flags & 16;
    web.code[TEXT_BYTES - 1] = web.key[TEXT_BYTES - 1] = 0;
    BrowserKeyPress press =
        key_browser_down(web.keyboard, web.code, web.key, mods, flags & 8, flags & 32);
    if (press.toggleFullscreen) web_fullscreen();
    bool queued = press.word >= 0 && keybuf_push(static_cast<uint16_t>(press.word));
    return (press.keep ? 1 : 0) | (queued ? 2 : 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_key_up() {
    web.code[TEXT_BYTES - 1] = 0;
    if (key_up(web.keyboard, key_usage_from_code(web.code))) web_layout(web.keyboard.russian);
}

// --- The platform contract -----------------------------------------------------------------

void platform_start(int, char**) {
    web.startMs = emscripten_get_now();
    web_start(web.code, web.key, TEXT_BYTES, &web.hiddenMs);
    web_layout(web.keyboard.russian);
    web.lastYieldMs = now_ms();
}

uint8_t* platform_display() {
    return web.display;
}

void platform_set_graphics_mode(bool graphics) {
    web.graphics = graphics;
    web.shownValid = false;
    web_graphics(graphics ? 1 : 0);
    if (graphics) refresh();
}

void platform_write_dac(const uint8_t* rgb768) {
    for (int i = 0; i < PLATFORM_DAC_BYTES; ++i) web.dac[i] = rgb768[i] & 0x3F;
}

void platform_read_dac(uint8_t* rgb768) {
    std::memcpy(rgb768, web.dac, sizeof web.dac);
}

void platform_set_border(uint8_t index) {
    web.border = index;
}

void platform_wait_retrace() {
    web.lastCall = Call::OTHER;
    double now = now_ms();
    wait_until(std::floor(now * RETRACE_HZ / 1000 + 1) * 1000 / RETRACE_HZ);
}

// A tight loop of polls makes many thousands of them a second: it reads the clock at its first
// pass, once every PEEKS_PER_CLOCK_READ passes and after each sleep, never at every pass.
bool platform_key_peek(uint16_t* word) {
    bool streak = web.lastCall == Call::PEEK;
    web.lastCall = Call::PEEK;
    if (keybuf_peek(word)) {
        web.emptyPolls = 0;
        web.peeksUnread = 0;
        double now = now_ms();
        web.lastPeekMs = now;
        yield_if_busy(now);
        return keybuf_peek(word);
    }
    if (!streak || ++web.peeksUnread >= PEEKS_PER_CLOCK_READ) {
        double now = now_ms();
        // Passes slower than a tight loop's start the count of empty polls afresh.
        if (!streak || now - web.lastPeekMs > TIGHT_CALL_MS) web.emptyPolls = 0;
        web.lastPeekMs = now;
        web.peeksUnread = 0;
        yield_if_busy(now);
    }
    if (++web.emptyPolls >= EMPTY_POLLS_PER_WAIT) {
        web.emptyPolls = 0;
        web.peeksUnread = 0;
        sleep_ms(POLL_WAIT_MS, true);
        web.lastPeekMs = now_ms();
    }
    return keybuf_peek(word);
}

uint16_t platform_key_take() {
    web.lastCall = Call::OTHER;
    uint16_t word;
    while (!keybuf_pop(&word)) sleep_ms(-1, true);
    return word;
}

// A clock read right after another, with the tick unchanged since the one before, is a loop
// waiting for the next tick: it sleeps until then. The read right after the tick changed
// returns at once (the loop that waited takes the new tick as its start).
uint64_t platform_ms() {
    web.lastCall = Call::OTHER;
    double now = now_ms();
    if (now - web.lastClockMs < TIGHT_CALL_MS && !web.clockTickChanged)
        wait_until(next_tick_ms(now));
    else
        yield_if_busy(now);
    now = now_ms();
    int64_t tick = tick_of(now);
    web.clockTickChanged = tick != web.lastClockTick;
    web.lastClockTick = tick;
    web.lastClockMs = now;
    return static_cast<uint64_t>(now);
}

void platform_sleep(uint16_t ms) {
    web.lastCall = Call::OTHER;
    wait_until(now_ms() + ms);
}

int64_t platform_calendar_time() {
    return static_cast<int64_t>(std::time(nullptr));
}

// The art files are packed into the module's file system under /data; the current directory
// is the record folder.
const char* platform_data_path(const char* name, char* buf, size_t size) {
    if (size == 0) return buf;
    std::string candidates[] = {name, std::string("/data/") + name};
    const std::string* chosen = &candidates[0];
    for (const std::string& path : candidates) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            chosen = &path;
            break;
        }
    }
    std::snprintf(buf, size, "%s", chosen->c_str());
    return buf;
}

// The page's folders: the records folder (the current directory) and the packed art files.
const char* platform_data_place(int index, char* buf, size_t size) {
    const char* places[] = {"/records", "/data"};
    if (index < 0 || index > 1) return nullptr;
    std::snprintf(buf, size, "%s", places[index]);
    return buf;
}

// The record file lives in the current directory, the records folder kept in IndexedDB.
const char* platform_record_path(const char* name, char* buf, size_t size) {
    // A name cut short would be another file's.
    return static_cast<size_t>(std::snprintf(buf, size, "%s", name)) < size ? buf : nullptr;
}

void platform_console_line(const char* utf8, bool to_stderr) {
    web_console(utf8, to_stderr ? 1 : 0);
}

void platform_exit(int status, bool cleanup) {
    if (cleanup) std::fflush(nullptr);
    refresh();
    web_halt(status);
    for (;;) web_wait(-1, 0);
}
