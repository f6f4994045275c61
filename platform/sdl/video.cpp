// The window backend's video: the window, the picture through the DAC at 4:3 with sharp
// pixels, the border around it, and fullscreen.
//
// The game draws into 64000 bytes of display memory and a 6-bit DAC, as it did on the VGA;
// they become RGB only when the window is refreshed, and only when something changed.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "backend.h"

namespace {

constexpr int DEFAULT_WINDOW_WIDTH = 960;
constexpr int DEFAULT_WINDOW_HEIGHT = 720;
constexpr int ASPECT_HEIGHT = 240; // a VGA monitor showed 320x200 with the shape of 320x240
constexpr const char* TITLE_LATIN = "Кто там? — LAT";
constexpr const char* TITLE_RUSSIAN = "Кто там? — РУС";

// Where the 320x200 picture goes in an output of w x h pixels: 4:3, the largest whole multiple
// of 320x240 that fits, centred; a window smaller than that gets the largest 4:3 area.
SDL_Rect picture_rect(int w, int h) {
    int scale = std::min(w / PLATFORM_WIDTH, h / ASPECT_HEIGHT);
    int pw = PLATFORM_WIDTH * scale, ph = ASPECT_HEIGHT * scale;
    if (scale < 1) {
        pw = std::min(w, h * PLATFORM_WIDTH / ASPECT_HEIGHT);
        ph = pw * ASPECT_HEIGHT / PLATFORM_WIDTH;
    }
    return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

void present() {
    std::memcpy(backend.shownDisplay, backend.display, sizeof backend.shownDisplay);
    std::memcpy(backend.shownDac, backend.dac, sizeof backend.shownDac);
    backend.shownBorder = backend.border;
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = backend.dac + 3 * i;
        palette[i] = 0xFF000000u | uint32_t{platform_dac_to_8bit(c[0])} << 16 |
                     uint32_t{platform_dac_to_8bit(c[1])} << 8 | platform_dac_to_8bit(c[2]);
    }
    for (int i = 0; i < PLATFORM_PIXELS; ++i) backend.framePixels[i] = palette[backend.display[i]];
    SDL_UpdateTexture(backend.texture, nullptr, backend.framePixels, PLATFORM_WIDTH * 4);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(backend.renderer, &w, &h);
    SDL_Rect dst = picture_rect(w, h);
    // The area around the picture is the border, in its palette colour, as the VGA showed it.
    const uint8_t* border = backend.dac + 3 * backend.border;
    SDL_SetRenderDrawColor(backend.renderer, platform_dac_to_8bit(border[0]),
                           platform_dac_to_8bit(border[1]), platform_dac_to_8bit(border[2]), 255);
    SDL_RenderClear(backend.renderer);
    SDL_RenderCopy(backend.renderer, backend.texture, nullptr, &dst);
    SDL_RenderPresent(backend.renderer);
    backend.needRedraw = false;
    backend.lastPresentUs = now_us();
    ++backend.presentCount;
}

} // namespace

Backend backend;

void fail_sdl(const char* what) {
    std::fprintf(stderr, "ktotam: %s: %s\n", what, SDL_GetError());
    platform_exit(1, true);
}

void start_sdl() {
    if (backend.sdlReady) return;
    // Ctrl+C in the terminal must not become a quit event; SIGTERM has a handler of ours.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) fail_sdl("cannot start SDL");
    backend.sdlReady = true;
}

void update_title() {
    if (backend.window)
        SDL_SetWindowTitle(backend.window, backend.keyboard.russian ? TITLE_RUSSIAN : TITLE_LATIN);
}

void open_window() {
    start_sdl();
    if (backend.window) return;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    backend.window =
        SDL_CreateWindow(backend.keyboard.russian ? TITLE_RUSSIAN : TITLE_LATIN,
                         SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, DEFAULT_WINDOW_WIDTH,
                         DEFAULT_WINDOW_HEIGHT, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!backend.window) fail_sdl("cannot open the window");
    set_window_icon();
    backend.renderer = SDL_CreateRenderer(backend.window, -1, 0);
    if (!backend.renderer)
        backend.renderer = SDL_CreateRenderer(backend.window, -1, SDL_RENDERER_SOFTWARE);
    if (!backend.renderer) fail_sdl("cannot draw in the window");
    backend.texture =
        SDL_CreateTexture(backend.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          PLATFORM_WIDTH, PLATFORM_HEIGHT);
    if (!backend.texture) fail_sdl("cannot make the picture texture");
    SDL_StartTextInput();
    backend.needRedraw = true;
}

void shut_window() {
    if (backend.texture) SDL_DestroyTexture(backend.texture);
    if (backend.renderer) SDL_DestroyRenderer(backend.renderer);
    if (backend.window) SDL_DestroyWindow(backend.window);
    backend.texture = nullptr;
    backend.renderer = nullptr;
    backend.window = nullptr;
}

// Presenting unchanged frames would keep a processor core busy for nothing.
void refresh(bool rateLimited) {
    if (!backend.window) return;
    if (rateLimited && now_us() - backend.lastPresentUs < REFRESH_US) return;
    if (!backend.needRedraw && backend.border == backend.shownBorder &&
        std::memcmp(backend.shownDisplay, backend.display, sizeof backend.shownDisplay) == 0 &&
        std::memcmp(backend.shownDac, backend.dac, sizeof backend.shownDac) == 0)
        return;
    present();
}

void toggle_fullscreen() {
    if (!backend.window) return;
    bool full = SDL_GetWindowFlags(backend.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(backend.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    backend.needRedraw = true;
}

// --- The platform contract: display -------------------------------------------------------

uint8_t* platform_display() {
    return backend.display;
}

void platform_set_graphics_mode(bool graphics) {
    check_terminate();
    if (graphics) {
        open_window();
        pump_events();
    } else {
        shut_window();
    }
}

void platform_write_dac(const uint8_t* rgb768) {
    for (int i = 0; i < PLATFORM_DAC_BYTES; ++i) backend.dac[i] = rgb768[i] & 0x3F;
}

void platform_read_dac(uint8_t* rgb768) {
    std::memcpy(rgb768, backend.dac, sizeof backend.dac);
}

void platform_set_border(uint8_t index) {
    backend.border = index;
}
