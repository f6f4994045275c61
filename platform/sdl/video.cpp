// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's video: the window, the picture through the DAC near 4:3 with sharp
// pixels, the border around it, fullscreen, and the choice of how frames reach the screen.
//
// The game draws into 64000 bytes of display memory and a 6-bit DAC, as it did on the VGA;
// they become pixels only when the window is refreshed, and only when something changed.
// Where OpenGL is hardware-accelerated the frame goes through SDL's renderer; elsewhere (a
// software rasteriser such as llvmpipe under Xvfb, in most virtual machines and on computers
// without a working driver) an X server repeats each widened row the program sends it down the
// output rows that show it (x11.cpp), and other window systems get the picture drawn into the
// window surface by the code below; both convert and send only the parts of the picture that
// changed, or that show a palette entry that did.
// KTOTAM_PRESENT=surface, =xrender or =renderer forces one path (=xput: the X server's way as
// on a server that shares no pixmaps); the picture is the same pixel for pixel every way.
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <glob.h>
#include <string>
#include <unistd.h>

#include "backend.h"
#include "platform/shared/layout.h"
#include "rows.h"

namespace {

constexpr unsigned GL_RENDERER_NAME = 0x1F01; // glGetString's GL_RENDERER

// Where the 320x200 picture goes in an output of w x h pixels (platform/shared/layout.h), with
// the helpers' strip under it while that is on.
SDL_Rect picture_in(int w, int h) {
    PictureRect p = picture_rect(w, h, strip.shown ? PLATFORM_STRIP_HEIGHT : 0);
    return SDL_Rect{p.x, p.y, p.w, p.h};
}

// The strip's place under a picture at p: its rows scaled as the picture's are.
SDL_Rect strip_under(const SDL_Rect& p) {
    if (!strip.shown) return SDL_Rect{p.x, p.y + p.h, 0, 0};
    return SDL_Rect{p.x, p.y + p.h, p.w, PLATFORM_STRIP_HEIGHT * p.h / PLATFORM_HEIGHT};
}

// The strip drawn into a 32-bit surface at its place, each output pixel the strip pixel under
// its centre.
void draw_strip_into(SDL_Surface* target, const SDL_Rect& area) {
    for (int y = 0; y < area.h; ++y) {
        int sy = source_index(y, area.h, PLATFORM_STRIP_HEIGHT);
        auto* out =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                        static_cast<ptrdiff_t>(area.y + y) * target->pitch) +
            area.x;
        for (int x = 0; x < area.w; ++x) {
            const uint8_t* c =
                strip.rgb + (sy * PLATFORM_WIDTH + source_index(x, area.w, PLATFORM_WIDTH)) * 3;
            out[x] = SDL_MapRGB(target->format, c[0], c[1], c[2]);
        }
    }
}

// The picture's place in an output of w x h, and which display row and column each output
// row and column shows: the one under the output pixel's centre, as a GPU's nearest-pixel
// sampling picks it. (Never a tie at the heights picture_rect chooses, 200 or 240 times a whole
// number: (2y + 1) * 100 / h is then never a whole number.)
void lay_out(int w, int h) {
    backend.outW = w;
    backend.outH = h;
    backend.picture = picture_in(w, h);
    backend.stripArea = strip_under(backend.picture);
    const SDL_Rect& p = backend.picture;
    backend.sourceRow.resize(static_cast<size_t>(std::max(p.h, 0)));
    for (int y = 0; y < p.h; ++y)
        backend.sourceRow[static_cast<size_t>(y)] = source_index(y, p.h, PLATFORM_HEIGHT);
    backend.sourceColumn.resize(static_cast<size_t>(std::max(p.w, 0)));
    for (int x = 0; x < p.w; ++x)
        backend.sourceColumn[static_cast<size_t>(x)] = source_index(x, p.w, PLATFORM_WIDTH);
    backend.firstRow.resize(PLATFORM_HEIGHT + 1);
    first_outputs(backend.sourceRow.data(), std::max(p.h, 0), PLATFORM_HEIGHT,
                  backend.firstRow.data());
    backend.firstColumn.resize(PLATFORM_WIDTH + 1);
    first_outputs(backend.sourceColumn.data(), std::max(p.w, 0), PLATFORM_WIDTH,
                  backend.firstColumn.data());
}

// The display rectangles a redraw sends: the whole display when the window is drawn anew.
int rects_to_send(bool whole, const RowBlocks* changed, DisplayRect* rects) {
    if (whole) {
        rects[0] = DisplayRect{0, 0, PLATFORM_WIDTH, PLATFORM_HEIGHT};
        return 1;
    }
    return changed_rects(changed, backend.picture.w, backend.picture.h, rects);
}

// SDL before 2.28 turns the text XLookupString gives for a key release from Latin-1 into
// UTF-8 even when a UTF-8 locale has made it UTF-8 already, and reads past the end of what it
// made (libsdl-org/SDL#7766). With such an SDL the character set stays the C locale's, as it
// was before the program set a locale, except while SDL passes the title on (which needs
// it): then releasing a Cyrillic key costs nothing.
bool sdl_doubles_key_text() {
    SDL_version v;
    SDL_GetVersion(&v);
    return SDL_VERSIONNUM(v.major, v.minor, v.patch) < SDL_VERSIONNUM(2, 28, 0);
}

std::string titleCharset; // the locale's character set, kept aside; "" while it is in use

template <class F> void with_title_charset(F f) {
    if (titleCharset.empty()) return f();
    std::setlocale(LC_CTYPE, titleCharset.c_str());
    f();
    std::setlocale(LC_CTYPE, "C");
}

bool env_is(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0;
}

// True where OpenGL can only be a software rasteriser, as far as can be told without making
// an OpenGL context (which, with llvmpipe, costs some 80 MB and 80 ms).
bool only_software_gl() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)
        return true;
    if (env_set("LIBGL_ALWAYS_SOFTWARE") || env_is("GALLIUM_DRIVER", "llvmpipe") ||
        env_is("GALLIUM_DRIVER", "softpipe"))
        return true;
#ifdef __linux__
    // No GPU device to render with: no DRM render node, no NVIDIA device.
    glob_t nodes{};
    bool renderNode = glob("/dev/dri/renderD*", 0, nullptr, &nodes) == 0;
    globfree(&nodes);
    if (!renderNode && access("/dev/nvidiactl", F_OK) != 0) return true;
#endif
    return !display_offers_direct_rendering();
}

// True when the renderer draws in software: SDL's own, or OpenGL on a software rasteriser.
bool renderer_is_software(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) ||
        std::strcmp(info.name, "software") == 0)
        return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false; // Direct3D, Metal, ...
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER_NAME)) : "";
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"})
        if (std::strstr(name, soft)) return true;
    return false;
}

// The first window's scale for the screen it opens on: SDL's usable bounds are the work area
// where the window manager tells it (without panels), else the whole screen.
int first_scale() {
    SDL_Rect usable, bounds;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || SDL_GetDisplayBounds(0, &bounds) != 0)
        return FIRST_WINDOW_MAX_SCALE;
    return first_window_scale(usable.w, usable.h, usable.w != bounds.w || usable.h != bounds.h);
}

SDL_Window* create_window() {
    SDL_Window* window = nullptr;
    int scale = first_scale();
    with_title_charset([&] {
        backend.titleRussian = key_shows_russian(backend.keyboard) ? 1 : 0;
        window =
            SDL_CreateWindow(window_title(backend.titleRussian == 1, backend.notice, false).c_str(),
                             SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, PLATFORM_WIDTH * scale,
                             PICTURE_ASPECT_HEIGHT * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    });
    if (!window) fail_sdl("cannot open the window");
    // The picture at 1x with the VGA's shape: smaller, rows of it would be lost.
    SDL_SetWindowMinimumSize(window, PLATFORM_WIDTH, PICTURE_ASPECT_HEIGHT);
    return window;
}

bool make_renderer() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    backend.renderer = SDL_CreateRenderer(backend.window, -1, 0);
    if (!backend.renderer) return false;
    backend.texture =
        SDL_CreateTexture(backend.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          PLATFORM_WIDTH, PLATFORM_HEIGHT);
    if (!backend.texture) fail_sdl("cannot make the picture texture");
    if (strip.shown) {
        backend.stripTexture =
            SDL_CreateTexture(backend.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                              PLATFORM_WIDTH, PLATFORM_STRIP_HEIGHT);
        if (!backend.stripTexture) fail_sdl("cannot make the strip's texture");
    }
    return true;
}

void drop_renderer() {
    if (backend.texture) SDL_DestroyTexture(backend.texture);
    if (backend.stripTexture) SDL_DestroyTexture(backend.stripTexture);
    backend.stripTexture = nullptr;
    if (backend.renderer) SDL_DestroyRenderer(backend.renderer);
    backend.texture = nullptr;
    backend.renderer = nullptr;
}

// The window surface, drawn into by our own code; false where the window system offers none.
bool use_surface() {
    // Without this SDL would build the window surface on an OpenGL texture: the very cost the
    // surface path is for avoiding.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(backend.window)) return false;
    backend.path = PresentPath::Surface;
    return true;
}

// The X server's own scaling; false where it has none (or no shared memory for us).
bool use_xrender(bool sharedRows) {
    if (!xrender_open(sharedRows)) return false;
    backend.path = PresentPath::XRender;
    return true;
}

// Picks the cheapest way to the screen that shows the same picture.
void choose_present_path() {
    const char* forced = std::getenv("KTOTAM_PRESENT");
    bool wantSurface = forced && std::strcmp(forced, "surface") == 0;
    bool wantRenderer = forced && std::strcmp(forced, "renderer") == 0;
    bool wantXPut = forced && std::strcmp(forced, "xput") == 0;
    bool wantXRender = wantXPut || (forced && std::strcmp(forced, "xrender") == 0);
    // The X server's scaling knows the picture's rows only: with the helpers' strip the
    // window surface takes its place.
    if (!wantRenderer && !wantSurface && (wantXRender || only_software_gl()) && !strip.shown &&
        use_xrender(!wantXPut))
        return;
    if (!wantRenderer && (wantSurface || wantXRender || only_software_gl()) && use_surface())
        return;
    if (make_renderer()) {
        backend.path = PresentPath::Renderer;
        if (wantRenderer || !renderer_is_software(backend.renderer)) return;
        // OpenGL turned out to be a software rasteriser: start again on a window that never
        // had an OpenGL context.
        drop_renderer();
        SDL_DestroyWindow(backend.window);
        backend.window = create_window();
        if (use_surface()) return;
        if (make_renderer()) return;
    } else if (use_surface()) {
        return;
    }
    fail_sdl("cannot draw in the window");
}

// The DAC's colours as pixel values of the format (none: 0xFFRRGGBB).
void take_palette(const SDL_PixelFormat* format) {
    uint32_t rgb[256];
    dac_to_rgb(vga.dac, rgb);
    for (int i = 0; i < 256; ++i) {
        uint32_t c = rgb[i];
        backend.palette[i] = format
                                 ? SDL_MapRGB(format, static_cast<uint8_t>(c >> 16),
                                              static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c))
                                 : 0xFF000000u | c;
    }
}

// A redraw that began at startUs has been handed to the window system.
void log_present(int64_t startUs) {
    backend.lastPresentUs = startUs;
    ++backend.presentCount;
    // The wall clock lines the redraws up with outside measurements; the time since the
    // start, with the game's ticks; the call, with what the program was doing; the time the
    // redraw took, with the window system's share of it.
    if (backend.presentLog) {
        auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        int64_t took = now_us() - startUs;
        std::fprintf(backend.presentLog, "%lld %lld %c %lld\n",
                     static_cast<long long>(wall.count() - took), static_cast<long long>(startUs),
                     windowWaits.call, static_cast<long long>(took));
        std::fflush(backend.presentLog);
    }
}

void present_with_renderer() {
    take_palette(nullptr);
    for (int i = 0; i < PLATFORM_PIXELS; ++i)
        backend.framePixels[i] = backend.palette[vga.display[i]];
    SDL_UpdateTexture(backend.texture, nullptr, backend.framePixels, PLATFORM_WIDTH * 4);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(backend.renderer, &w, &h);
    SDL_Rect dst = picture_in(w, h);
    // The area around the picture is the border, in its palette colour, as the VGA showed it.
    uint32_t border = backend.palette[vga.border];
    SDL_SetRenderDrawColor(backend.renderer, static_cast<uint8_t>(border >> 16),
                           static_cast<uint8_t>(border >> 8), static_cast<uint8_t>(border), 255);
    SDL_RenderClear(backend.renderer);
    SDL_RenderCopy(backend.renderer, backend.texture, nullptr, &dst);
    if (backend.stripTexture) {
        SDL_UpdateTexture(backend.stripTexture, nullptr, strip.rgb, PLATFORM_WIDTH * 3);
        SDL_Rect under = strip_under(dst);
        SDL_RenderCopy(backend.renderer, backend.stripTexture, nullptr, &under);
    }
    SDL_RenderPresent(backend.renderer);
}

// Display columns part.x to part.x + part.w - 1 of one display row, converted and scaled into
// output row y of the picture.
void draw_row(SDL_Surface* target, int y, const DisplayRect& part) {
    const SDL_Rect& p = backend.picture;
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                            static_cast<ptrdiff_t>(p.y + y) * target->pitch) +
                p.x;
    widen_row(out, backend.sourceRow[static_cast<size_t>(y)], part.x, part.x + part.w);
}

// Draws what changed into the window surface and sends it to the window system: the parts
// that changed (or show a palette entry that did), the border when its colour changed, and the
// whole window only when it must be drawn anew (exposed, resized).
void present_with_surface(bool whole, bool border, bool recoloured, const RowBlocks* changed,
                          bool stripChanged) {
    SDL_Surface* window = SDL_GetWindowSurface(backend.window);
    if (!window) return;
    bool direct = window->format->BytesPerPixel == 4;
    if (!direct &&
        (!backend.staging || backend.staging->w != window->w || backend.staging->h != window->h)) {
        SDL_FreeSurface(backend.staging);
        backend.staging =
            SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!backend.staging) fail_sdl("cannot make the picture surface");
        whole = true;
    }
    SDL_Surface* target = direct ? window : backend.staging;
    if (window->w != backend.outW || window->h != backend.outH) {
        lay_out(window->w, window->h);
        whole = true;
    }
    if (whole || border || recoloured) take_palette(target->format);

    SDL_Rect rects[MAX_UPDATE_RECTS + 5]; // the parts, four border bands, the strip
    int count = 0;
    if (whole || border) {
        count = border_bands(rects);
        for (int i = 0; i < count; ++i)
            SDL_FillRect(target, &rects[i], backend.palette[vga.border]);
    }
    const SDL_Rect& p = backend.picture;
    DisplayRect parts[MAX_UPDATE_RECTS];
    int partCount = rects_to_send(whole, changed, parts);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    for (int i = 0; i < partCount; ++i) {
        SDL_Rect out = picture_part(parts[i]);
        for (int y = out.y; y < out.y + out.h; ++y) {
            // The output rows after the first of a display row repeat it.
            if (y > out.y && backend.sourceRow[static_cast<size_t>(y) - 1] ==
                                 backend.sourceRow[static_cast<size_t>(y)]) {
                auto* row = static_cast<uint8_t*>(target->pixels) +
                            static_cast<ptrdiff_t>(p.y + y) * target->pitch + (p.x + out.x) * 4;
                std::memcpy(row, row - target->pitch, static_cast<size_t>(out.w) * 4);
            } else {
                draw_row(target, y, parts[i]);
            }
        }
        out.x += p.x;
        out.y += p.y;
        if (!whole && out.w > 0 && out.h > 0) rects[count++] = out;
    }
    // The strip lies in the border's band below the picture: drawn again over it.
    const SDL_Rect& under = backend.stripArea;
    if (under.w > 0 && under.h > 0 && (whole || border || stripChanged)) {
        draw_strip_into(target, under);
        if (!whole) rects[count++] = under;
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (whole) {
        count = 1;
        rects[0] = SDL_Rect{0, 0, window->w, window->h};
    }
    if (!direct) {
        for (int i = 0; i < count; ++i) {
            SDL_Rect from = rects[i], to = rects[i];
            SDL_BlitSurface(backend.staging, &from, window, &to);
        }
    }
    if (whole)
        SDL_UpdateWindowSurface(backend.window);
    else if (count > 0)
        SDL_UpdateWindowSurfaceRects(backend.window, rects, count);
}

// The picture through the X server's scaling, laid out for the window's size.
void present_with_xrender(bool whole, bool border, bool recoloured, const RowBlocks* changed,
                          const RowBlocks* drawn, const uint8_t* recolouredEntries) {
    int w = 0, h = 0;
    SDL_GetWindowSize(backend.window, &w, &h);
    if (w != backend.outW || h != backend.outH) {
        lay_out(w, h);
        whole = true;
    }
    if (whole || border || recoloured) {
        take_palette(nullptr);
        for (uint32_t& v : backend.palette) v &= 0xFFFFFF; // the window's pixels are 0xRRGGBB
    }
    if (xrender_present(whole, border, changed, drawn, recolouredEntries)) return;
    // The server took no image of this size: the window surface from now on.
    xrender_close();
    if (!use_surface()) fail_sdl("cannot draw in the window");
    present_with_surface(true, true, true, changed, true);
}

} // namespace

Backend backend;

namespace {

// widen_row at a whole-number scale known to the compiler, which then writes each output
// run with wide stores.
template <int SCALE>
void widen_by(uint32_t* out, const uint8_t* in, const uint32_t* palette, int from, int to) {
    out += from * SCALE;
    for (int x = from; x < to; ++x, out += SCALE) {
        uint32_t v = palette[in[x]];
        for (int k = 0; k < SCALE; ++k) out[k] = v;
    }
}

} // namespace

void widen_row(uint32_t* out, int row, int from, int to) {
    const SDL_Rect& p = backend.picture;
    const uint8_t* in = vga.display + row * PLATFORM_WIDTH;
    const uint32_t* palette = backend.palette;
    if (p.w % PLATFORM_WIDTH == 0) {
        switch (p.w / PLATFORM_WIDTH) {
        case 1:
            return widen_by<1>(out, in, palette, from, to);
        case 2:
            return widen_by<2>(out, in, palette, from, to);
        case 3:
            return widen_by<3>(out, in, palette, from, to);
        case 4:
            return widen_by<4>(out, in, palette, from, to);
        case 5:
            return widen_by<5>(out, in, palette, from, to);
        case 6:
            return widen_by<6>(out, in, palette, from, to);
        case 7:
            return widen_by<7>(out, in, palette, from, to);
        case 8:
            return widen_by<8>(out, in, palette, from, to);
        case 9:
            return widen_by<9>(out, in, palette, from, to);
        case 10:
            return widen_by<10>(out, in, palette, from, to);
        case 11:
            return widen_by<11>(out, in, palette, from, to);
        case 12:
            return widen_by<12>(out, in, palette, from, to);
        default:
            break; // wider than 3840: the columns' table below
        }
    }
    const uint16_t* column = backend.sourceColumn.data();
    int last = backend.firstColumn[static_cast<size_t>(to)];
    for (int x = backend.firstColumn[static_cast<size_t>(from)]; x < last; ++x)
        out[x] = palette[in[column[x]]];
}

SDL_Rect picture_part(const DisplayRect& r) {
    auto column = [](int c) -> int { return backend.firstColumn[static_cast<size_t>(c)]; };
    auto row = [](int d) -> int { return backend.firstRow[static_cast<size_t>(d)]; };
    return SDL_Rect{column(r.x), row(r.y), column(r.x + r.w) - column(r.x),
                    row(r.y + r.h) - row(r.y)};
}

int border_bands(SDL_Rect* bands) {
    const SDL_Rect& p = backend.picture;
    const SDL_Rect all[] = {{0, 0, backend.outW, p.y},
                            {0, p.y + p.h, backend.outW, backend.outH - p.y - p.h},
                            {0, p.y, p.x, p.h},
                            {p.x + p.w, p.y, backend.outW - p.x - p.w, p.h}};
    int count = 0;
    for (const SDL_Rect& band : all)
        if (band.w > 0 && band.h > 0) bands[count++] = band;
    return count;
}

void fail_sdl(const char* what) {
    std::fprintf(stderr, "ktotam: %s: %s\n", what, SDL_GetError());
    platform_exit(1, true);
}

void start_sdl() {
    if (backend.sdlReady) return;
    // Ctrl+C in the terminal must not become a quit event; SIGTERM has a handler of ours.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // With no display SDL falls back on drivers that show nothing: a game no one can see
    // would wait for keys until killed. Those drivers only where asked for by name.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    bool asked = set("SDL_VIDEODRIVER");
    // Where a display is named but none answers there (no server, or one that refuses this
    // user), the message names it: "not set" would send the player looking in the wrong place.
    auto no_display = [&set] {
        std::string named;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (set(name))
                named += (named.empty() ? "" : ", ") + std::string(name) + "=" + std::getenv(name);
        if (named.empty())
            std::fprintf(stderr, "ktotam: no display to open the window on (DISPLAY and "
                                 "WAYLAND_DISPLAY are not set)\n");
        else
            std::fprintf(stderr,
                         "ktotam: cannot reach the display named by %s: no X server or Wayland "
                         "compositor answers there, or it does not let this user in\n",
                         named.c_str());
        platform_exit(1, true);
    };
    if (!asked && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) no_display();
    // The window's class (X11's WM_CLASS, Wayland's app id) is the desktop ID, which the menu
    // entry names as its StartupWMClass: a dock shows the window under its launcher.
    setenv("SDL_VIDEO_X11_WMCLASS", KTOTAM_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", KTOTAM_APP_ID, 0);
    guard_window_system_errors();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) fail_sdl("cannot start SDL");
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !asked &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        no_display();
    }
    backend.sdlReady = true;
    const char* charset = std::setlocale(LC_CTYPE, nullptr);
    if (sdl_doubles_key_text() && charset && std::strcmp(charset, "C") != 0) {
        titleCharset = charset;
        std::setlocale(LC_CTYPE, "C");
    }
}

void update_title() {
    int russian = key_shows_russian(backend.keyboard) ? 1 : 0;
    bool away = backend.away.away();
    if (!backend.window || (russian == backend.titleRussian && away == backend.titleAway)) return;
    backend.titleRussian = russian;
    backend.titleAway = away;
    with_title_charset([russian, away] {
        SDL_SetWindowTitle(backend.window, window_title(russian, backend.notice, away).c_str());
    });
}

void platform_notice(const char* utf8) {
    backend.notice = utf8;
    backend.titleRussian = -1; // the title is made anew
    update_title();
}

void open_window() {
    start_sdl();
    if (backend.window) return;
    if (const char* log = std::getenv("KTOTAM_PRESENT_LOG"); log && *log && !backend.presentLog)
        backend.presentLog = std::fopen(log, "w");
    backend.window = create_window();
    choose_present_path();
    set_window_icon(); // on the window as it will be shown (the choice may have made it anew)
    watch_window_system();
    read_system_layout();
    if (backend.startFullscreen) toggle_fullscreen();
    SDL_ShowWindow(backend.window);
    SDL_StartTextInput();
    backend.outW = backend.outH = 0;
    backend.needRedraw = true;
}

void shut_window() {
    xrender_close();
    drop_renderer();
    SDL_FreeSurface(backend.staging);
    backend.staging = nullptr;
    if (backend.window) SDL_DestroyWindow(backend.window);
    backend.window = nullptr;
    backend.fullscreen = Fullscreen::Off;
}

// Presenting unchanged frames would keep a processor core busy for nothing.
int64_t refresh(bool rateLimited) {
    if (!backend.window) return NO_REFRESH_DUE;
    ShownPicture& shown = backend.shown;
    bool paletteChanged = shown.palette_differs(vga);
    bool borderChanged = shown.border_differs(vga);
    bool stripChanged =
        strip.shown && std::memcmp(backend.shownStrip, strip.rgb, PLATFORM_STRIP_BYTES) != 0;
    if (!backend.needRedraw && !paletteChanged && !borderChanged && !stripChanged &&
        !shown.display_differs(vga))
        return NO_REFRESH_DUE;
    int64_t allowed = backend.lastPresentUs + REFRESH_US;
    int64_t start = now_us();
    if (rateLimited && start < allowed) return allowed;

    RowBlocks changed[PLATFORM_HEIGHT], drawn[PLATFORM_HEIGHT];
    uint8_t recolouredEntries[256] = {};
    take_changed_blocks(shown.display, vga.display, changed);
    std::memcpy(drawn, changed, sizeof drawn);
    bool recoloured = paletteChanged && mark_recoloured_blocks(shown.dac, vga.dac, vga.display,
                                                               changed, recolouredEntries);
    std::memcpy(shown.dac, vga.dac, sizeof shown.dac);
    shown.border = vga.border;
    if (stripChanged) std::memcpy(backend.shownStrip, strip.rgb, PLATFORM_STRIP_BYTES);
    if (backend.path == PresentPath::Renderer)
        present_with_renderer();
    else if (backend.path == PresentPath::XRender)
        present_with_xrender(backend.needRedraw, borderChanged, recoloured, changed, drawn,
                             recolouredEntries);
    else
        present_with_surface(backend.needRedraw, borderChanged, recoloured, changed, stripChanged);
    backend.needRedraw = false;
    log_present(start);
    return NO_REFRESH_DUE;
}

void toggle_fullscreen() {
    if (!backend.window) return;
    switch (backend.fullscreen) {
    case Fullscreen::Off:
        if (window_manager_running()) {
            SDL_SetWindowFullscreen(backend.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            backend.fullscreen = Fullscreen::ByWindowManager;
        } else {
            // Nobody would act on a request to go full screen (and SDL would draw as if the
            // window had grown): cover the display with the window ourselves.
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(backend.window), 0),
                                     &bounds) != 0)
                return;
            SDL_GetWindowPosition(backend.window, &backend.windowed.x, &backend.windowed.y);
            SDL_GetWindowSize(backend.window, &backend.windowed.w, &backend.windowed.h);
            SDL_SetWindowPosition(backend.window, bounds.x, bounds.y);
            SDL_SetWindowSize(backend.window, bounds.w, bounds.h);
            backend.fullscreen = Fullscreen::ByHand;
        }
        break;
    case Fullscreen::ByWindowManager:
        SDL_SetWindowFullscreen(backend.window, 0);
        backend.fullscreen = Fullscreen::Off;
        break;
    case Fullscreen::ByHand:
        SDL_SetWindowSize(backend.window, backend.windowed.w, backend.windowed.h);
        SDL_SetWindowPosition(backend.window, backend.windowed.x, backend.windowed.y);
        backend.fullscreen = Fullscreen::Off;
        break;
    }
    backend.needRedraw = true;
}

bool read_window(uint32_t* argb, int capacity, int* w, int* h) {
    if (!backend.window) return false;
    if (backend.path == PresentPath::Renderer) {
        SDL_GetRendererOutputSize(backend.renderer, w, h);
        if (int64_t{*w} * *h > capacity) return false;
        return SDL_RenderReadPixels(backend.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb,
                                    *w * 4) == 0;
    }
    if (backend.path == PresentPath::XRender) return xrender_read(argb, capacity, w, h);
    SDL_Surface* s = SDL_GetWindowSurface(backend.window);
    if (!s) return false;
    *w = s->w;
    *h = s->h;
    if (int64_t{*w} * *h > capacity) return false;
    return SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch,
                             SDL_PIXELFORMAT_ARGB8888, argb, s->w * 4) == 0;
}

// --- The platform contract: display -------------------------------------------------------

void platform_set_graphics_mode(bool graphics) {
    check_terminate();
    vga.graphics = graphics;
    if (graphics) {
        open_window();
        pump_events();
    } else {
        shut_window();
    }
}
