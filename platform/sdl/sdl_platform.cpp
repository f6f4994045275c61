// The real window, keyboard and clock: the PC the game was written for, rebuilt on SDL2.
//
// The game draws into 64000 bytes of display memory and a 6-bit DAC, as it did on the VGA; this
// file turns them into RGB only when the window is refreshed. Every waiting loop of the game
// comes through here (key polls, clock reads, delays, retrace waits), so these calls pump the
// window's events, refresh the window when the picture changed, and sleep instead of spinning.
#include "platform/common.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_testing.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#ifndef KTOTAM_INSTALL_DATA_DIR
#define KTOTAM_INSTALL_DATA_DIR "/usr/local/share/ktotam"
#endif

namespace {

constexpr int64_t US_PER_S = 1000000;
constexpr int RETRACE_HZ = 70;
constexpr int64_t REFRESH_US = US_PER_S / RETRACE_HZ; // the shortest time between two redraws
// A tight loop of empty key polls sleeps once every this many passes, so that one pass lasts
// about 0.1 ms: the menus count passes for their idle animation. Every wake-up costs about a
// tenth of a millisecond of processor time, so the sleeps are few and long; a key that arrives
// ends the sleep at once.
constexpr int EMPTY_POLLS_PER_WAIT = 200;
constexpr int POLL_WAIT_MS = 20;
// Two clock reads or key polls closer than this belong to a busy loop.
constexpr int64_t TIGHT_CALL_US = 1000;
// How long a clock read inside a busy loop sleeps: an eighth of a tick, so a paced frame is
// overshot by little while the pacing wakes the processor only about a hundred times a second.
constexpr int CLOCK_WAIT_MS = 8;
// Longer waits sleep in steps of this; any event wakes them earlier.
constexpr int MAX_WAIT_STEP_MS = 100;
constexpr int DEFAULT_WINDOW_WIDTH = 960;
constexpr int DEFAULT_WINDOW_HEIGHT = 720;
constexpr int ASPECT_HEIGHT = 240; // a VGA monitor showed 320x200 with the shape of 320x240
constexpr const char* TITLE_LATIN = "Кто там? — LAT";
constexpr const char* TITLE_RUSSIAN = "Кто там? — РУС";

// Everything the backend keeps between calls.
struct Backend {
    std::string argv0;
    std::chrono::steady_clock::time_point start;
    bool sdlReady = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool needRedraw = false; // exposed or resized: redraw even if nothing changed
    int64_t lastPresentUs = -US_PER_S;
    int64_t lastPumpUs = -US_PER_S;
    int64_t lastPeekUs = -US_PER_S;
    int64_t lastClockUs = -US_PER_S;
    int emptyPolls = 0;
    bool russian = false;        // the built-in ЙЦУКЕН layout is on
    bool rightCtrlAlone = false; // right Ctrl is down and no other key went down since
    bool suppressText = false;   // the last key press was typed already; drop its text
    uint8_t border = 0;
    int presentCount = 0;
};

Backend backend;
uint8_t displayMemory[PLATFORM_PIXELS];
uint8_t dac[PLATFORM_DAC_BYTES];
// What the window shows now, to tell whether a redraw is due.
uint8_t shownDisplay[PLATFORM_PIXELS];
uint8_t shownDac[PLATFORM_DAC_BYTES];
uint32_t framePixels[PLATFORM_PIXELS];
volatile std::sig_atomic_t terminateRequested = 0;

void on_sigterm(int) {
    terminateRequested = 1;
}

int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 backend.start)
        .count();
}

void check_terminate() {
    if (terminateRequested) platform_exit(0, true);
}

void shut_window() {
    if (backend.texture) SDL_DestroyTexture(backend.texture);
    if (backend.renderer) SDL_DestroyRenderer(backend.renderer);
    if (backend.window) SDL_DestroyWindow(backend.window);
    backend.texture = nullptr;
    backend.renderer = nullptr;
    backend.window = nullptr;
}

[[noreturn]] void fail_sdl(const char* what) {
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
        SDL_SetWindowTitle(backend.window, backend.russian ? TITLE_RUSSIAN : TITLE_LATIN);
}

void open_window() {
    start_sdl();
    if (backend.window) return;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    backend.window =
        SDL_CreateWindow(backend.russian ? TITLE_RUSSIAN : TITLE_LATIN, SDL_WINDOWPOS_CENTERED,
                         SDL_WINDOWPOS_CENTERED, DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!backend.window) fail_sdl("cannot open the window");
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
    std::memcpy(shownDisplay, displayMemory, sizeof shownDisplay);
    std::memcpy(shownDac, dac, sizeof shownDac);
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) {
        auto expand = [](uint8_t v) { return static_cast<uint32_t>(v * 255 / 63); };
        palette[i] = 0xFF000000u | expand(dac[3 * i]) << 16 | expand(dac[3 * i + 1]) << 8 |
                     expand(dac[3 * i + 2]);
    }
    for (int i = 0; i < PLATFORM_PIXELS; ++i) framePixels[i] = palette[displayMemory[i]];
    SDL_UpdateTexture(backend.texture, nullptr, framePixels, PLATFORM_WIDTH * 4);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(backend.renderer, &w, &h);
    SDL_Rect dst = picture_rect(w, h);
    SDL_SetRenderDrawColor(backend.renderer, 0, 0, 0, 255);
    SDL_RenderClear(backend.renderer);
    SDL_RenderCopy(backend.renderer, backend.texture, nullptr, &dst);
    SDL_RenderPresent(backend.renderer);
    backend.needRedraw = false;
    backend.lastPresentUs = now_us();
    ++backend.presentCount;
}

// Redraws the window when the picture or the palette changed (or the window was exposed), at
// most once a refresh period unless the caller is the retrace wait. Presenting unchanged frames
// would keep a processor core busy for nothing.
void refresh(bool rateLimited) {
    if (!backend.window) return;
    if (rateLimited && now_us() - backend.lastPresentUs < REFRESH_US) return;
    if (!backend.needRedraw && std::memcmp(shownDisplay, displayMemory, sizeof shownDisplay) == 0 &&
        std::memcmp(shownDac, dac, sizeof shownDac) == 0)
        return;
    present();
}

void toggle_fullscreen() {
    if (!backend.window) return;
    bool full = SDL_GetWindowFlags(backend.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(backend.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    backend.needRedraw = true;
}

// --- Keys ----------------------------------------------------------------------------------

// The built-in Russian layout, by physical key: the standard ЙЦУКЕН of DOS and Windows.
struct RussianKey {
    SDL_Scancode scancode;
    uint32_t lower, upper; // Unicode
    bool letter;           // Caps Lock applies
};

constexpr RussianKey RUSSIAN_KEYS[] = {
    {SDL_SCANCODE_Q, u'й', u'Й', true},           {SDL_SCANCODE_W, u'ц', u'Ц', true},
    {SDL_SCANCODE_E, u'у', u'У', true},           {SDL_SCANCODE_R, u'к', u'К', true},
    {SDL_SCANCODE_T, u'е', u'Е', true},           {SDL_SCANCODE_Y, u'н', u'Н', true},
    {SDL_SCANCODE_U, u'г', u'Г', true},           {SDL_SCANCODE_I, u'ш', u'Ш', true},
    {SDL_SCANCODE_O, u'щ', u'Щ', true},           {SDL_SCANCODE_P, u'з', u'З', true},
    {SDL_SCANCODE_LEFTBRACKET, u'х', u'Х', true}, {SDL_SCANCODE_RIGHTBRACKET, u'ъ', u'Ъ', true},
    {SDL_SCANCODE_A, u'ф', u'Ф', true},           {SDL_SCANCODE_S, u'ы', u'Ы', true},
    {SDL_SCANCODE_D, u'в', u'В', true},           {SDL_SCANCODE_F, u'а', u'А', true},
    {SDL_SCANCODE_G, u'п', u'П', true},           {SDL_SCANCODE_H, u'р', u'Р', true},
    {SDL_SCANCODE_J, u'о', u'О', true},           {SDL_SCANCODE_K, u'л', u'Л', true},
    {SDL_SCANCODE_L, u'д', u'Д', true},           {SDL_SCANCODE_SEMICOLON, u'ж', u'Ж', true},
    {SDL_SCANCODE_APOSTROPHE, u'э', u'Э', true},  {SDL_SCANCODE_Z, u'я', u'Я', true},
    {SDL_SCANCODE_X, u'ч', u'Ч', true},           {SDL_SCANCODE_C, u'с', u'С', true},
    {SDL_SCANCODE_V, u'м', u'М', true},           {SDL_SCANCODE_B, u'и', u'И', true},
    {SDL_SCANCODE_N, u'т', u'Т', true},           {SDL_SCANCODE_M, u'ь', u'Ь', true},
    {SDL_SCANCODE_COMMA, u'б', u'Б', true},       {SDL_SCANCODE_PERIOD, u'ю', u'Ю', true},
    {SDL_SCANCODE_SLASH, u'.', u',', false},      {SDL_SCANCODE_GRAVE, u'ё', u'Ё', true},
};

// The code page 866 character the built-in layout gives for the key, or -1.
int russian_char(SDL_Scancode scancode, uint16_t mod) {
    bool shift = mod & KMOD_SHIFT;
    for (const RussianKey& key : RUSSIAN_KEYS) {
        if (key.scancode != scancode) continue;
        bool upper = (key.letter && (mod & KMOD_CAPS)) ? !shift : shift;
        return cp866_from_unicode(upper ? key.upper : key.lower);
    }
    return -1;
}

// The key word of a key that types no text, or -1 when the key has a character (or none).
int plain_key_word(SDL_Keycode sym, uint16_t mod) {
    // The keypad's digits move the cursor while Num Lock is off, as on the PC.
    if (!(mod & KMOD_NUM)) {
        switch (sym) {
        case SDLK_KP_8:
            return KEYWORD_UP;
        case SDLK_KP_2:
            return KEYWORD_DOWN;
        case SDLK_KP_4:
            return KEYWORD_LEFT;
        case SDLK_KP_6:
            return KEYWORD_RIGHT;
        case SDLK_KP_7:
            return KEYWORD_HOME;
        case SDLK_KP_1:
            return KEYWORD_END;
        case SDLK_KP_9:
            return KEYWORD_PGUP;
        case SDLK_KP_3:
            return KEYWORD_PGDN;
        case SDLK_KP_0:
            return KEYWORD_INS;
        case SDLK_KP_PERIOD:
            return KEYWORD_DEL;
        default:
            break;
        }
    }
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KEYWORD_ENTER;
    case SDLK_ESCAPE:
        return KEYWORD_ESC;
    case SDLK_BACKSPACE:
        return KEYWORD_BACKSPACE;
    case SDLK_TAB:
        return mod & KMOD_SHIFT ? KEYWORD_TAB & 0xFF00 : KEYWORD_TAB;
    case SDLK_UP:
        return KEYWORD_UP;
    case SDLK_DOWN:
        return KEYWORD_DOWN;
    case SDLK_LEFT:
        return KEYWORD_LEFT;
    case SDLK_RIGHT:
        return KEYWORD_RIGHT;
    case SDLK_HOME:
        return KEYWORD_HOME;
    case SDLK_END:
        return KEYWORD_END;
    case SDLK_PAGEUP:
        return KEYWORD_PGUP;
    case SDLK_PAGEDOWN:
        return KEYWORD_PGDN;
    case SDLK_INSERT:
        return KEYWORD_INS;
    case SDLK_DELETE:
        return KEYWORD_DEL;
    case SDLK_F11:
        return KEYWORD_F11;
    case SDLK_F12:
        return KEYWORD_F12;
    default:
        break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return KEYWORD_F1 + (sym - SDLK_F1) * 0x100;
    return -1;
}

void key_down(const SDL_KeyboardEvent& key) {
    SDL_Scancode scancode = key.keysym.scancode;
    SDL_Keycode sym = key.keysym.sym;
    uint16_t mod = key.keysym.mod;
    backend.suppressText = false;
    if (scancode == SDL_SCANCODE_RCTRL) {
        if (!key.repeat) backend.rightCtrlAlone = true;
        return;
    }
    backend.rightCtrlAlone = false;
    bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt) {
        if (!key.repeat) toggle_fullscreen();
        return;
    }
    if (sym == SDLK_CANCEL || (ctrl && (sym == SDLK_PAUSE || scancode == SDL_SCANCODE_PAUSE))) {
        keybuf_push(KEYWORD_CTRL_BREAK);
        return;
    }
    int word = plain_key_word(sym, mod);
    if (word >= 0) {
        keybuf_push(static_cast<uint16_t>(word));
        return;
    }
    if (ctrl && !alt) {
        // Ctrl with a letter types its control code, wherever the system's layout puts it.
        int letter = sym >= SDLK_a && sym <= SDLK_z ? static_cast<int>(sym)
                     : scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z
                         ? 'a' + (scancode - SDL_SCANCODE_A)
                         : 0;
        if (letter) {
            keybuf_push(keyword_for_char(static_cast<uint8_t>(letter & 0x1F)));
            backend.suppressText = true;
        }
        return;
    }
    if (backend.russian && !alt) {
        int c = russian_char(scancode, mod);
        if (c >= 0) {
            keybuf_push(keyword_for_char(static_cast<uint8_t>(c)));
            backend.suppressText = true; // the system's layout sends its own text for this key
        }
    }
}

void key_up(const SDL_KeyboardEvent& key) {
    if (key.keysym.scancode != SDL_SCANCODE_RCTRL) return;
    // Right Ctrl pressed and released on its own switches the built-in layout, as the DOS
    // Russian keyboard drivers did.
    if (backend.rightCtrlAlone) {
        backend.russian = !backend.russian;
        update_title();
    }
    backend.rightCtrlAlone = false;
}

void text_input(const char* utf8) {
    if (backend.suppressText) {
        backend.suppressText = false;
        return;
    }
    size_t n = std::strlen(utf8);
    while (n > 0) {
        uint32_t codepoint = 0;
        size_t len = utf8_decode(utf8, n, &codepoint);
        utf8 += len;
        n -= len;
        int c = cp866_from_unicode(codepoint);
        if (c >= 0x20 && c != 0x7F) keybuf_push(keyword_for_char(static_cast<uint8_t>(c)));
    }
}

void handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        platform_exit(0, true);
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            backend.needRedraw = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        key_down(event.key);
        break;
    case SDL_KEYUP:
        key_up(event.key);
        break;
    case SDL_TEXTINPUT:
        text_input(event.text.text);
        break;
    default:
        break;
    }
}

// Handles the event (if any) and every other one waiting, then refreshes the window if due.
void handle_events(const SDL_Event* first) {
    if (first) handle_event(*first);
    if (backend.sdlReady) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle_event(event);
    }
    backend.lastPumpUs = now_us();
    check_terminate();
    refresh(true);
}

void pump_events() {
    check_terminate();
    handle_events(nullptr);
}

// Sleeps until the clock reaches deadlineUs (or, with untilKey, until a key is waiting),
// handling events and refreshing the window in between. SDL_WaitEventTimeout looks at the
// waiting events itself before it sleeps, so a sleeping program makes one call per step.
void wait_until(int64_t deadlineUs, bool untilKey) {
    check_terminate();
    refresh(true);
    for (;;) {
        uint16_t word;
        int64_t left = deadlineUs - now_us();
        if (left <= 0 || (untilKey && keybuf_peek(&word))) return;
        int ms = static_cast<int>(std::clamp<int64_t>((left + 999) / 1000, 1, MAX_WAIT_STEP_MS));
        SDL_Event event;
        if (!backend.sdlReady)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        else if (SDL_WaitEventTimeout(&event, ms))
            handle_events(&event);
        backend.lastPumpUs = now_us();
        check_terminate();
        refresh(true);
    }
}

// The directory of the running program, or "" when it cannot be told.
std::string executable_dir() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe = n > 0 ? std::string(path, static_cast<size_t>(n)) : backend.argv0;
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : exe.substr(0, slash);
}

bool is_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

const char* copy_path(const std::string& path, char* buf, size_t size) {
    if (size == 0) return buf;
    size_t n = std::min(path.size(), size - 1);
    std::memcpy(buf, path.data(), n);
    buf[n] = 0;
    return buf;
}

} // namespace

// --- The platform contract -----------------------------------------------------------------

void platform_start(int argc, char** argv) {
    backend.start = std::chrono::steady_clock::now();
    backend.argv0 = argc > 0 && argv[0] ? argv[0] : "";
    struct sigaction action {};
    action.sa_handler = on_sigterm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}

uint8_t* platform_display() {
    return displayMemory;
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
    for (int i = 0; i < PLATFORM_DAC_BYTES; ++i) dac[i] = rgb768[i] & 0x3F;
}

void platform_read_dac(uint8_t* rgb768) {
    std::memcpy(rgb768, dac, sizeof dac);
}

void platform_set_border(uint8_t index) {
    backend.border = index;
}

void platform_wait_retrace() {
    int64_t now = now_us();
    int64_t next = (now * RETRACE_HZ / US_PER_S + 1) * US_PER_S;
    wait_until((next + RETRACE_HZ - 1) / RETRACE_HZ, false);
    refresh(false);
}

bool platform_key_peek(uint16_t* word) {
    check_terminate();
    int64_t now = now_us();
    if (now - backend.lastPeekUs > TIGHT_CALL_US) backend.emptyPolls = 0;
    if (keybuf_peek(word)) {
        backend.emptyPolls = 0;
        if (now - backend.lastPumpUs >= REFRESH_US) pump_events();
    } else if (++backend.emptyPolls >= EMPTY_POLLS_PER_WAIT) {
        backend.emptyPolls = 0;
        wait_until(now + POLL_WAIT_MS * 1000, true);
    } else if (now - backend.lastPumpUs >= REFRESH_US) {
        pump_events();
    }
    backend.lastPeekUs = now_us();
    return keybuf_peek(word);
}

uint16_t platform_key_take() {
    uint16_t word;
    pump_events();
    while (!keybuf_pop(&word)) wait_until(now_us() + US_PER_S, true);
    return word;
}

uint64_t platform_ms() {
    check_terminate();
    int64_t now = now_us();
    // A clock read right after the last one is a busy wait for a moment to come: sleep a little.
    if (now - backend.lastClockUs < TIGHT_CALL_US)
        wait_until(now + CLOCK_WAIT_MS * 1000, false);
    else if (now - backend.lastPumpUs >= REFRESH_US)
        pump_events();
    now = now_us();
    backend.lastClockUs = now;
    return static_cast<uint64_t>(now / 1000);
}

void platform_sleep(uint16_t ms) {
    wait_until(now_us() + int64_t{ms} * 1000, false);
}

int64_t platform_calendar_time() {
    return static_cast<int64_t>(std::time(nullptr));
}

const char* platform_data_path(const char* name, char* buf, size_t size) {
    std::string dir = executable_dir();
    std::string candidates[] = {
        name,
        dir.empty() ? "" : dir + "/" + name,
        dir.empty() ? "" : dir + "/data/" + name,
        // An installed tree moved elsewhere as a whole: bin/ktotam beside share/ktotam/.
        dir.empty() ? "" : dir + "/../share/ktotam/" + name,
        std::string(KTOTAM_INSTALL_DATA_DIR) + "/" + name,
    };
    for (const std::string& path : candidates)
        if (!path.empty() && path.size() < size && is_file(path)) return copy_path(path, buf, size);
    return copy_path(name, buf, size);
}

void platform_console_line(const char* utf8, bool to_stderr) {
    std::FILE* out = to_stderr ? stderr : stdout;
    std::fputs(utf8, out);
    std::fputc('\n', out);
    std::fflush(out);
}

void platform_exit(int status, bool cleanup) {
    shut_window();
    if (backend.sdlReady) SDL_Quit();
    backend.sdlReady = false;
    if (cleanup) std::exit(status);
    std::fflush(stderr);
    _exit(status);
}

// --- Test hooks ----------------------------------------------------------------------------

void sdl_test_inject_key(int usbUsage, unsigned mods, bool down, bool repeat) {
    start_sdl();
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = backend.window ? SDL_GetWindowID(backend.window) : 0;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(usbUsage);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    uint16_t mod = 0;
    if (mods & TEST_MOD_SHIFT) mod |= KMOD_LSHIFT;
    if (mods & TEST_MOD_CTRL) mod |= KMOD_LCTRL;
    if (mods & TEST_MOD_ALT) mod |= KMOD_LALT;
    if (mods & TEST_MOD_CAPS) mod |= KMOD_CAPS;
    if (mods & TEST_MOD_NUM) mod |= KMOD_NUM;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

void sdl_test_inject_text(const char* utf8) {
    start_sdl();
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = backend.window ? SDL_GetWindowID(backend.window) : 0;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
    SDL_PushEvent(&event);
}

void sdl_test_pump() {
    pump_events();
}

const char* sdl_test_window_title() {
    return backend.window ? SDL_GetWindowTitle(backend.window) : "";
}

void sdl_test_inject_quit() {
    start_sdl();
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

int sdl_test_present_count() {
    return backend.presentCount;
}

bool sdl_test_read_window(uint32_t* argb, int capacity, int* w, int* h) {
    if (!backend.renderer) return false;
    SDL_GetRendererOutputSize(backend.renderer, w, h);
    if (int64_t{*w} * *h > capacity) return false;
    return SDL_RenderReadPixels(backend.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb,
                                *w * 4) == 0;
}
