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
#include "platform/shared/pacing.h"
#include "platform/shared/shown.h"
#include "platform/shared/vga.h"
#include "platform/web_page.h"

// The browser side, in library.js.
extern "C" {
void web_start(char* codeBuffer, char* keyBuffer, int bufferSize, double* hiddenMs);
void web_wait(double ms, int untilKey);
void web_present(const uint8_t* rgba, uint32_t border, int rows);
void web_graphics(int on);
void web_layout(int russian);
void web_fullscreen();
void web_console(const char* utf8, int toStderr);
void web_announce(const char* utf8, int screen);
void web_notice(const char* utf8);
void web_halt(int status);
}

namespace {

// However busy the game is, the browser gets its turn at least this often.
constexpr double MAX_BUSY_MS = 1000.0 / PLATFORM_RETRACE_HZ;
constexpr int TEXT_BYTES = 64;
// Key polls one after another, with no other call between, read the clock once every this
// many passes: in between, a pass takes the time of the last read (a tight loop's passes
// take microseconds, and any slower one shows at the next read).
constexpr int PEEKS_PER_CLOCK_READ = 100;
// A tight loop of empty polls sleeps once for this many of the window's sleeps, for as long as
// they would together: every wake-up of a page costs the browser a task, a timer and the game's
// stack wound back in. A key that arrives ends the sleep at once. The passes keep their pace:
// a loop that ends, without a key, after running passes ahead of their time (the idle
// animation falls due) waits for their time before its next call, so the animation comes when
// it would have.
constexpr int POLL_WAITS_PER_SLEEP = 10;
constexpr double PASS_MS = static_cast<double>(POLL_WAIT_US) / 1000 / EMPTY_POLLS_PER_WAIT;

// The game's last call to the platform, to tell a loop of key polls alone.
enum class Call { OTHER, PEEK };

// Everything the backend keeps between calls besides the VGA state (platform/shared).
struct Web {
    double startMs = 0;
    // The time the page has been hidden, left out of the clock.
    double hiddenMs = 0;
    // What the canvas shows now, to tell whether it needs drawing.
    bool shownValid = false;
    ShownPicture shown;
    uint8_t rgba[(PLATFORM_PIXELS + PLATFORM_WIDTH * PLATFORM_STRIP_HEIGHT) * 4] = {};
    uint8_t shownStrip[PLATFORM_STRIP_BYTES] = {}; // the helpers' strip the canvas shows
    KeyboardState keyboard;
    int shownRussian = -1; // the alphabet the page's layout line shows: 1 РУС, 0 LAT
    // The key event's KeyboardEvent.code and .key, written by library.js.
    char code[TEXT_BYTES] = {};
    char key[TEXT_BYTES] = {};
    // Waits.
    double lastYieldMs = 0;
    BusyLoops busy;
    Call lastCall = Call::OTHER;
    // The clock at the last key poll that read it, and the polls since.
    double peekMs = 0;
    int peeksUnread = 0;
    WebPictureListener pictureListener = nullptr;
    // The window's sleeps of the tight loop under way that the page has not slept yet, and
    // the loop's passes since passesFromMs (the loop's start or its last sleep's end).
    int pollWaits = 0;
    double passesFromMs = 0;
    int passesRun = 0;
};

Web web;

double now_ms() {
    return emscripten_get_now() - web.startMs - web.hiddenMs;
}

// The backend's clock in the pacing's microseconds.
int64_t us_of(double ms) {
    return static_cast<int64_t>(ms * 1000);
}

// Draws the canvas when the picture, the palette or the border changed.
void refresh() {
    if (!vga.graphics) return;
    bool stripChanged =
        strip.shown && std::memcmp(web.shownStrip, strip.rgb, PLATFORM_STRIP_BYTES) != 0;
    if (web.shownValid && !web.shown.differs(vga) && !stripChanged) return;
    web.shown.take(vga);
    web.shownValid = true;
    uint32_t rgb[256];
    dac_to_rgb(vga.dac, rgb);
    uint8_t palette[256][4];
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) palette[i][c] = static_cast<uint8_t>(rgb[i] >> (16 - 8 * c));
        palette[i][3] = 255;
    }
    for (int i = 0; i < PLATFORM_PIXELS; ++i)
        std::memcpy(web.rgba + 4 * i, palette[vga.display[i]], 4);
    // The helpers' strip, while on, under the picture in the canvas's rows of its own.
    int rows = PLATFORM_HEIGHT;
    if (strip.shown) {
        std::memcpy(web.shownStrip, strip.rgb, PLATFORM_STRIP_BYTES);
        uint8_t* out = web.rgba + PLATFORM_PIXELS * 4;
        for (int i = 0; i < PLATFORM_WIDTH * PLATFORM_STRIP_HEIGHT; ++i) {
            std::memcpy(out + 4 * i, strip.rgb + 3 * i, 3);
            out[4 * i + 3] = 255;
        }
        rows += PLATFORM_STRIP_HEIGHT;
    }
    web_present(web.rgba, rgb[vga.border], rows);
    if (web.pictureListener) web.pictureListener();
}

// Shows the picture and sleeps ms milliseconds (ms < 0: until a key arrives), or until a key
// arrives when untilKey. Returns the time it woke. (Every clock read is a call out to the
// browser: a call reads it once, and a wait once when it wakes.)
double sleep_ms(double ms, bool untilKey) {
    refresh();
    web_wait(ms, untilKey ? 1 : 0);
    web.lastYieldMs = now_ms();
    return web.lastYieldMs;
}

// Sleeps from nowMs until the clock reaches deadlineMs; returns the time it ended.
double wait_until(double nowMs, double deadlineMs) {
    while (nowMs < deadlineMs) nowMs = sleep_ms(std::ceil(deadlineMs - nowMs), false);
    return nowMs;
}

// The clock at a call other than a key poll. After a tight loop of empty polls the passes the
// loop ran ahead of their time are waited for first (a few passes ahead, less than a tight
// call's gap, are not worth a wake-up).
double settled_now() {
    double now = now_ms();
    if (web.lastCall != Call::PEEK || web.passesRun == 0) return now;
    double due = web.passesFromMs + web.passesRun * PASS_MS;
    web.passesRun = 0;
    if (due - now >= static_cast<double>(TIGHT_CALL_US) / 1000) now = wait_until(now, due);
    return now;
}

// A loop that does not sleep still lets the browser have its turn now and then. Returns the
// time after.
double yield_if_busy(double now) {
    return now - web.lastYieldMs >= MAX_BUSY_MS ? sleep_ms(0, false) : now;
}

// Tells the page which alphabet the keys give, when that changed.
void show_layout() {
    int russian = key_shows_russian(web.keyboard) ? 1 : 0;
    if (russian == web.shownRussian) return;
    web.shownRussian = russian;
    web_layout(russian);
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
    show_layout();
    return (press.keep ? 1 : 0) | (queued ? 2 : 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_key_up() {
    web.code[TEXT_BYTES - 1] = 0;
    if (key_up(web.keyboard, key_usage_from_code(web.code))) show_layout();
}

// --- The page's program ---------------------------------------------------------------------

void web_set_picture_listener(WebPictureListener listener) {
    web.pictureListener = listener;
}

void web_say(const char* utf8, WebLine kind) {
    web_announce(utf8, kind == WebLine::SCREEN ? 1 : 0);
}

// --- The platform contract -----------------------------------------------------------------

void platform_start(const PlatformOptions&) {
    web.startMs = emscripten_get_now();
    web_start(web.code, web.key, TEXT_BYTES, &web.hiddenMs);
    show_layout();
    web.lastYieldMs = now_ms();
}

void platform_set_alphabet(PlatformAlphabet alphabet) {
    key_set_alphabet(web.keyboard, alphabet);
    show_layout();
}

void platform_set_graphics_mode(bool graphics) {
    vga.graphics = graphics;
    web.shownValid = false;
    web_graphics(graphics ? 1 : 0);
    if (graphics) refresh();
}

void platform_wait_retrace() {
    double now = settled_now();
    web.lastCall = Call::OTHER;
    wait_until(now, static_cast<double>(next_retrace_us(us_of(now))) / 1000);
}

// A tight loop of polls makes many thousands of them a second: it reads the clock at its first
// pass, once every PEEKS_PER_CLOCK_READ passes, when a key waits and after each sleep.
bool platform_key_peek(uint16_t* word) {
    bool streak = web.lastCall == Call::PEEK;
    web.lastCall = Call::PEEK;
    bool waiting = keybuf_peek(word);
    bool read = !streak || waiting || ++web.peeksUnread >= PEEKS_PER_CLOCK_READ;
    if (read) {
        web.peekMs = now_ms();
        web.peeksUnread = 0;
        // (A pass slower than a tight loop's starts its count of empty polls afresh.)
        if (!streak || waiting || us_of(web.peekMs) - web.busy.lastPollUs > TIGHT_CALL_US) {
            web.pollWaits = 0;
            web.passesFromMs = web.peekMs;
            web.passesRun = 0;
        }
    }
    if (!waiting) ++web.passesRun;
    if (web.busy.poll_sleeps(us_of(web.peekMs), waiting) &&
        ++web.pollWaits >= POLL_WAITS_PER_SLEEP) {
        web.pollWaits = 0;
        web.peekMs =
            sleep_ms(static_cast<double>(POLL_WAITS_PER_SLEEP * POLL_WAIT_US) / 1000, true);
        web.peeksUnread = 0;
        web.passesFromMs = web.peekMs;
        web.passesRun = 0;
        web.busy.poll_done(us_of(web.peekMs));
    } else if (read) {
        yield_if_busy(web.peekMs);
    }
    return keybuf_peek(word);
}

uint16_t platform_key_take() {
    settled_now();
    web.lastCall = Call::OTHER;
    uint16_t word;
    while (!keybuf_pop(&word)) sleep_ms(-1, true);
    return word;
}

// A busy loop of clock reads sleeps until the next tick (BusyLoops::clock_sleeps).
uint64_t platform_ms() {
    double now = settled_now();
    web.lastCall = Call::OTHER;
    if (web.busy.clock_sleeps(us_of(now)))
        now = wait_until(now, static_cast<double>(next_tick_us(us_of(now))) / 1000);
    else
        now = yield_if_busy(now);
    web.busy.clock_read(us_of(now));
    return static_cast<uint64_t>(now);
}

void platform_sleep(uint16_t ms) {
    double now = settled_now();
    web.lastCall = Call::OTHER;
    wait_until(now, now + ms);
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

void platform_notice(const char* utf8) {
    // The page says what was not kept in its own note, where the storage fails; the notice
    // goes into its title, as a window's does.
    web_notice(utf8);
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
