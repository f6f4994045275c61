// SPDX-License-Identifier: GPL-3.0-or-later
// What the window backend's parts (video, input, timer, system) share: one record of state
// and the calls they make on each other. Nothing outside platform/sdl/ sees it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/keys.h"
#include "platform/shared/shown.h"
#include "platform/shared/vga.h"
#include "platform/shared/window.h"
#include "rows.h"

constexpr int64_t US_PER_S = 1000000;
constexpr int64_t REFRESH_US = WINDOW_REFRESH_US; // the shortest time between two redraws
constexpr int64_t NO_REFRESH_DUE = INT64_MAX;

// How the picture reaches the screen. The renderer draws through the GPU (OpenGL and the
// like); the window surface is memory the window system shows as it is (shared-memory images
// on X11), scaled by our own code; on an X server that takes shared memory the program sends
// each changed display row widened once and the server repeats it down the output rows that
// show it (named XRender after the server's scaling it once used), so that the program's
// memory and work grow with the window's width only. Where OpenGL is a software rasteriser the
// last two are far cheaper; all show the same pixels.
enum class PresentPath { Renderer, Surface, XRender };

// How the window went full screen: through the window manager, or, where none runs, by
// covering the display ourselves.
enum class Fullscreen { Off, ByWindowManager, ByHand };

// Everything the backend keeps between calls besides the VGA state and the waits' record
// (platform/shared). Its members go by job, not by size: one of it lives in the program.
struct Backend { // NOLINT(clang-analyzer-optin.performance.Padding)
    std::string argv0;
    std::chrono::steady_clock::time_point start;
    bool sdlReady = false;
    bool startFullscreen = false; // --fullscreen on the command line
    bool windowLost = false;      // destroyed by another program: nothing of it to take down
    // Video.
    SDL_Window* window = nullptr;
    PresentPath path = PresentPath::Surface;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* stripTexture = nullptr; // the helpers' strip, for the renderer
    SDL_Surface* staging = nullptr;      // the surface path on a window whose pixels are not 32-bit
    Fullscreen fullscreen = Fullscreen::Off;
    SDL_Rect windowed = {};  // where the window was before it covered the display by hand
    bool needRedraw = false; // exposed or resized: redraw even if nothing changed
    int presentCount = 0;
    int64_t lastPresentUs = -US_PER_S;
    std::FILE* presentLog = nullptr; // KTOTAM_PRESENT_LOG: every redraw's time, for bench/
    // What the window shows now, to tell whether a redraw is due and which rows it needs.
    ShownPicture shown;
    uint32_t palette[256] = {}; // the shown DAC as pixel values of the output's format
    uint32_t framePixels[PLATFORM_PIXELS] = {};
    // Where the picture lies in the output, and the display row and column that each of its
    // output rows and columns shows (nearest pixel centre, as a GPU samples).
    int outW = 0, outH = 0;
    SDL_Rect picture = {};
    SDL_Rect stripArea = {}; // the helpers' strip under the picture, at its scales (or empty)
    uint8_t shownStrip[PLATFORM_STRIP_BYTES] = {}; // the strip the window shows
    std::vector<uint16_t> sourceRow, sourceColumn;
    // The first output row of each display row, and the first output column of each display
    // column, relative to the picture (one more each: the picture's height and width).
    std::vector<uint16_t> firstRow, firstColumn;
    // Input.
    KeyboardState keyboard;
    int titleRussian = -1;  // the alphabet the window title shows: 1 РУС, 0 LAT, -1 none yet
    std::string notice;     // shown in the title after the alphabet (platform_notice)
    WindowAway away;        // minimised, hidden or unfocused: the game is held (timer.cpp)
    bool titleAway = false; // whether the title shows «пауза»
};

extern Backend backend;
extern volatile std::sig_atomic_t terminateRequested;

// Video.
void start_sdl();
void open_window();
void shut_window();
void update_title();
void toggle_fullscreen();
// Gives the window the game's own icon.
void set_window_icon();
// Redraws the window when the picture, the palette or the border changed (or the window was
// exposed); rateLimited: at most once a refresh period. Returns when a change held back by
// the rate limit may be shown, or NO_REFRESH_DUE when the window shows everything.
int64_t refresh(bool rateLimited);
// Reads what the window shows as 0xAARRGGBB pixels (for the tests).
bool read_window(uint32_t* argb, int capacity, int* w, int* h);
[[noreturn]] void fail_sdl(const char* what);

// The window system (X11 where the window is on an X display; elsewhere the answers that
// leave SDL to do its ordinary work).
// Whether a window manager runs, to act on a request to go full screen.
bool window_manager_running();
// Whether the display server offers direct rendering, without which OpenGL is software.
bool display_offers_direct_rendering();
// Makes the window's end by the window system (destroyed by another program, the connection
// closed) a clean end of the program, as closing the window is.
void watch_window_system();
// Takes the X errors that must not end the game (an event for another program's window that
// has just gone) before SDL starts, so that they are ours also while SDL closes the display.
void guard_window_system_errors();
// A window system event SDL passes on as it is (SDL_SYSWMEVENT).
void handle_window_system_event(const SDL_Event& event);
// The X server's way: makes what it needs for the window and answers whether it can be used
// (false where the window is not on X11 or the server takes no shared memory from us).
// sharedRows false puts every row into a pixmap of the server's own, as where the server
// offers no shared pixmaps.
bool xrender_open(bool sharedRows = true);
// Frees it; before the window goes.
void xrender_close();
// Draws the parts of the picture that show the changed blocks (all of it when whole) and the
// border (when whole or border), from backend.picture, backend.firstRow, ... and
// backend.palette (0xRRGGBB), which the caller has laid out for the window's size; of a run of
// changed blocks, only from its first to its last changed pixel (see trim_run: drawn, the
// blocks whose pixels changed, and recoloured, the entries whose colours did). False when it
// cannot (the server refused an image of the new size): the picture must take another way.
bool xrender_present(bool whole, bool border, const RowBlocks* changed, const RowBlocks* drawn,
                     const uint8_t* recoloured);
// Display columns from to to - 1 of display row row, converted by backend.palette and widened
// into the output row whose picture part starts at out.
void widen_row(uint32_t* out, int row, int from, int to);
// The output pixels, relative to the picture, that show a rectangle of the display.
SDL_Rect picture_part(const DisplayRect& r);
// The four bands of the output around the picture, as far as it has them; returns how many.
int border_bands(SDL_Rect* bands);
// Reads what the window shows as 0xAARRGGBB pixels (for the tests).
bool xrender_read(uint32_t* argb, int capacity, int* w, int* h);

// Input: one window system event.
void handle_event(const SDL_Event& event);
// Looks at which alphabet the system's keyboard layout has now, for the title.
void read_system_layout();

// Timer.
int64_t now_us();
// Makes the program's sleeps end on time: its own timer slack, and short turns of the
// processor where the scheduler lets it ask.
void set_up_waits();
// Handles every waiting event, then refreshes the window if due (window_pump at the clock now).
void pump_events();
// While the window is put away, handles its events and nothing else until it is back; the
// clock leaves that time out.
void hold_while_away();

// System: ends the program when SIGTERM or SIGHUP arrived.
void check_terminate();
