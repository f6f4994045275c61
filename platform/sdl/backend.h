// What the window backend's parts (video, input, timer, system) share: one record of state
// and the calls they make on each other. Nothing outside platform/sdl/ sees it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/shared/keys.h"

constexpr int64_t US_PER_S = 1000000;
constexpr int RETRACE_HZ = 70;
constexpr int64_t REFRESH_US = US_PER_S / RETRACE_HZ; // the shortest time between two redraws

// Everything the backend keeps between calls.
struct Backend {
    std::string argv0;
    std::chrono::steady_clock::time_point start;
    bool sdlReady = false;
    // Video.
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool needRedraw = false; // exposed or resized: redraw even if nothing changed
    uint8_t border = 0;      // palette index of the border around the picture
    int presentCount = 0;
    int64_t lastPresentUs = -US_PER_S;
    uint8_t display[PLATFORM_PIXELS] = {};
    uint8_t dac[PLATFORM_DAC_BYTES] = {};
    // What the window shows now, to tell whether a redraw is due.
    uint8_t shownDisplay[PLATFORM_PIXELS] = {};
    uint8_t shownDac[PLATFORM_DAC_BYTES] = {};
    uint8_t shownBorder = 0;
    uint32_t framePixels[PLATFORM_PIXELS] = {};
    // Input.
    KeyboardState keyboard;
    // Timer.
    int64_t lastPumpUs = -US_PER_S;
    int64_t lastPeekUs = -US_PER_S;
    int64_t lastClockUs = -US_PER_S;
    int emptyPolls = 0;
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
// exposed); rateLimited: at most once a refresh period.
void refresh(bool rateLimited);
[[noreturn]] void fail_sdl(const char* what);

// Input: one window system event.
void handle_event(const SDL_Event& event);

// Timer.
int64_t now_us();
// Handles every waiting event, then refreshes the window if due.
void pump_events();
// Sleeps until the clock reaches deadlineUs (or, with untilKey, until a key is waiting),
// handling events and refreshing the window in between.
void wait_until(int64_t deadlineUs, bool untilKey);

// System: ends the program when SIGTERM arrived.
void check_terminate();
