// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in for the PC the game was written for: VGA display and DAC, BIOS keyboard, clocks.
//
// Plain functions and plain data. One backend is linked into each program: platform/sdl for the
// real window, platform/headless for tests and the replay tool, platform/web for a web page. Every
// loop of the game that waits goes through these calls (a key poll, a clock read, a delay, a
// retrace wait), so the SDL backend can pump its events and sleep, and the headless backend can
// move its virtual clock.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int PLATFORM_WIDTH = 320;
constexpr int PLATFORM_HEIGHT = 200;
constexpr int PLATFORM_PIXELS = PLATFORM_WIDTH * PLATFORM_HEIGHT;
constexpr int PLATFORM_DAC_BYTES = 768;
constexpr int PLATFORM_KEY_BUFFER = 15; // keys the BIOS type-ahead buffer holds

// What the program's command line asks of the platform (read by the program's main).
struct PlatformOptions {
    const char* program = ""; // the program as it was started (argv[0]): finds the data files
    bool fullscreen = false;  // --fullscreen: the window starts covering the screen
};

// Called once by the program's main before anything else.
void platform_start(const PlatformOptions& options);

// --- Display -------------------------------------------------------------------------------

// The 64000 bytes of display memory, one palette index per pixel; valid for the whole run.
uint8_t* platform_display();
// Switch between the 320x200x256 graphics mode (true) and the text mode (false).
void platform_set_graphics_mode(bool graphics);
// The 256 DAC entries, three 6-bit components each (values above 63 are masked to 6 bits).
void platform_write_dac(const uint8_t* rgb768);
// What a 6-bit DAC component shows as an 8-bit colour component: 0 is 0, 63 is 255, and the
// steps between are rounded to the nearest. Every backend and every snapshot uses this one.
constexpr uint8_t platform_dac_to_8bit(uint8_t component) {
    return static_cast<uint8_t>(((component & 63u) * 255u + 31u) / 63u);
}
void platform_read_dac(uint8_t* rgb768);
// The border (overscan) colour, a palette index.
void platform_set_border(uint8_t index);
// Vertical retraces come at 70 Hz.
constexpr int PLATFORM_RETRACE_HZ = 70;
// Returns at the start of the next vertical retrace.
void platform_wait_retrace();
// Interrupt masking around whole-screen copies and DAC writes; nothing to mask here.
inline void platform_mask_interrupts() {}
inline void platform_unmask_interrupts() {}
// The processor class test: a modern processor is an "80286 or later".
inline bool platform_cpu_is_8086() {
    return false;
}

// --- The helpers' strip -------------------------------------------------------------------

// Rows below the picture that the helpers draw on (the keyboard strip), shown under the
// 320x200 picture, which stays as it is, by every backend and snapshot while the strip is on.
// It is off until a program turns it on: then a window, the page and a snapshot show the
// picture alone, as the game always had it.
constexpr int PLATFORM_STRIP_HEIGHT = 40;
constexpr int PLATFORM_STRIP_BYTES = PLATFORM_WIDTH * PLATFORM_STRIP_HEIGHT * 3;
// The strip's pixels, 8-bit RGB rows of 3 bytes a pixel (its colours are its own, apart from
// the DAC and its fades); valid for the whole run, shown at the next refresh.
uint8_t* platform_strip();
void platform_show_strip(bool on);
bool platform_strip_shown();

// --- Keyboard ------------------------------------------------------------------------------

// Key words as the BIOS keeps them: scan code in the high byte, character code in the low byte.
// A key with a character gives the character's code page 866 code with no scan code; these are
// the keys without one (scan code x 256) and the keys the game tests.
enum : uint16_t {
    KEYWORD_CTRL_BREAK = 0x0000,
    KEYWORD_ESC = 0x011B,
    KEYWORD_BACKSPACE = 0x0E08,
    KEYWORD_TAB = 0x0F09,
    KEYWORD_SHIFT_TAB = 0x0F00,
    KEYWORD_ENTER = 0x1C0D,
    KEYWORD_SPACE = 0x3920,
    KEYWORD_F1 = 0x3B00, // F1..F10 are 0x3B00..0x4400
    KEYWORD_F11 = 0x8500,
    KEYWORD_F12 = 0x8600,
    KEYWORD_HOME = 0x4700,
    KEYWORD_UP = 0x4800,
    KEYWORD_PGUP = 0x4900,
    KEYWORD_LEFT = 0x4B00,
    KEYWORD_RIGHT = 0x4D00,
    KEYWORD_END = 0x4F00,
    KEYWORD_DOWN = 0x5000,
    KEYWORD_PGDN = 0x5100,
    KEYWORD_INS = 0x5200,
    KEYWORD_DEL = 0x5300,
};
// The key word of function key n (1..12).
constexpr uint16_t platform_function_key(int n) {
    return n <= 10 ? static_cast<uint16_t>(KEYWORD_F1 + (n - 1) * 0x100)
                   : static_cast<uint16_t>(KEYWORD_F11 + (n - 11) * 0x100);
}

// Which letters the letter keys give. System: the characters of the system's keyboard layout.
// Russian and Latin: the letter printed on the key in that alphabet (ЙЦУКЕН or QWERTY), whatever
// the system's layout is, so a child who presses the key with the letter on it gets that
// letter. The game asks for one while the player types the letters of one alphabet; the
// player's right Ctrl turns it over to the other.
enum class PlatformAlphabet : uint8_t { System, Russian, Latin };
void platform_set_alphabet(PlatformAlphabet alphabet);

// True when a key is waiting; its word is stored in *word and it stays in the buffer.
bool platform_key_peek(uint16_t* word);
// Takes the next key word, waiting as long as it takes.
uint16_t platform_key_take();

// --- Time ----------------------------------------------------------------------------------

// Milliseconds since platform_start; never decreases.
uint64_t platform_ms();
// The game's clock is the PC's timer: 18.2 ticks a second, counted from platform_ms.
constexpr uint64_t PLATFORM_TICKS_PER_10S = 182;
// The tick of the game's clock that millisecond ms lies in.
constexpr uint64_t platform_tick_of(uint64_t ms) {
    return ms * PLATFORM_TICKS_PER_10S / 10000;
}
// Waits at least ms milliseconds; keys typed meanwhile stay queued.
void platform_sleep(uint16_t ms);
// Calendar time in seconds since 1 January 1970.
int64_t platform_calendar_time();

// --- Sound ---------------------------------------------------------------------------------

// Every sound is mono 16-bit samples at this rate, on every backend.
constexpr int PLATFORM_SOUND_RATE = 22050;
// Opens the system's sound output, once; false when there is none or it fails (the backend has
// said why on standard error), and the game plays on silently.
bool platform_sound_open();
// Starts `count` samples playing `delayMs` milliseconds from now, mixed with what plays. They
// must stay as they are until they have played or every sound is stopped.
void platform_sound_play(const int16_t* samples, uint32_t count, uint32_t delayMs);
// Stops every sound at once.
void platform_sound_stop();

// --- Files and the console -----------------------------------------------------------------

// Where to open an asset file of this name: the current directory first, then wherever the
// backend keeps its data files. Writes a path into buf (size bytes) and returns buf.
const char* platform_data_path(const char* name, char* buf, size_t size);
// The folders platform_data_path looks in, in its order, for messages: index 0 is the first,
// null past the last; the current directory is given as its full path. Writes into buf; a
// folder too long for it is shown by its end.
const char* platform_data_place(int index, char* buf, size_t size);
// Where the record file of this name is kept: in the current directory when the program runs
// from a folder of its own (a data file was found there, or a file of this name is there),
// otherwise wherever the backend keeps a player's files. The folder may not exist yet. Writes
// a path into buf (size bytes) and returns buf; a path that does not fit, or that the system
// would not take, is never cut: the backend says so on standard error, naming the folder,
// and returns null (no record is read or kept).
const char* platform_record_path(const char* name, char* buf, size_t size);
// One line of text (UTF-8) and a line break, on standard output or standard error.
void platform_console_line(const char* utf8, bool to_stderr);
// A short notice the player sees from now on while the program runs (UTF-8, "" for none): what
// of the player's data could not be kept. A window shows it in its title after the alphabet;
// the page shows such notes in its own way.
void platform_notice(const char* utf8);

// --- Ending --------------------------------------------------------------------------------

// Ends the program with the status. With cleanup, buffered output is written first (the
// run-time exit); without, the program ends at once (the run-time abort).
[[noreturn]] void platform_exit(int status, bool cleanup);
