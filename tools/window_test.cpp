// SPDX-License-Identifier: GPL-3.0-or-later
// A test picture in the real window, and the key words the keyboard gives.
//
//   window-test          show the picture, print each key word in hex, end on Esc
//   window-test --poll   the same, but wait in a tight loop of key polls, as the menus do, and
//                        print how long 50000 empty polls took
//   window-test --clock  wait for keys in a busy loop of clock reads, as the frame pacing does
//
// and, with any of those:
//   --border             palette entry 0 (the border's colour, and the picture's black) is
//                        dark blue, so the border around the picture can be seen
//   --marker             every key moves a small square one step to the right: only a few rows
//                        of the picture change, as in a game frame; but F steps the palette
//                        toward black in eight retraces, as a fade does (entry 0 too)
//   --fullscreen         open in full screen (the window backend's own option)
//
// The picture shows whether the window keeps the VGA's shape: the ring is round only at 4:3, the
// one-pixel checkerboard stays crisp only with whole-number scaling, and the frame marks the
// picture's outermost pixels. The first line printed names the way the picture is presented.
#include "platform/platform.h"
#include "platform/sdl/sdl_testing.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Palette: 0 black (dark blue with --border), 1..8 the colour bars, 15 white, 64..127 a grey
// ramp, 128..191 a red ramp.
void set_palette(bool border) {
    uint8_t rgb[PLATFORM_DAC_BYTES] = {};
    if (border) rgb[0] = 10, rgb[1] = 20, rgb[2] = 40;
    const uint8_t bars[8][3] = {{63, 63, 63}, {63, 63, 0}, {0, 63, 63}, {0, 63, 0},
                                {63, 0, 63},  {63, 0, 0},  {0, 0, 63},  {32, 32, 32}};
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c) rgb[3 * (1 + i) + c] = bars[i][c];
    for (int c = 0; c < 3; ++c) rgb[3 * 15 + c] = 63;
    for (int i = 0; i < 64; ++i) {
        uint8_t* grey = rgb + 3 * (64 + i);
        grey[0] = grey[1] = grey[2] = static_cast<uint8_t>(i);
        rgb[3 * (128 + i)] = static_cast<uint8_t>(i);
    }
    platform_write_dac(rgb);
}

void draw_picture(uint8_t* screen) {
    auto put = [&](int x, int y, uint8_t c) { screen[y * PLATFORM_WIDTH + x] = c; };
    std::memset(screen, 0, PLATFORM_PIXELS);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < PLATFORM_WIDTH; ++x) put(x, y, static_cast<uint8_t>(1 + x / 40));
    for (int y = 80; y < 110; ++y)
        for (int x = 0; x < PLATFORM_WIDTH; ++x)
            put(x, y, static_cast<uint8_t>((y < 95 ? 64 : 128) + x * 64 / PLATFORM_WIDTH));
    // Checkerboards: one-pixel squares on the left, eight-pixel squares on the right.
    for (int y = 110; y < 200; ++y)
        for (int x = 0; x < PLATFORM_WIDTH; ++x) {
            bool on = x < 160 ? (x + y) % 2 == 0 : (x / 8 + y / 8) % 2 == 0;
            put(x, y, on ? 15 : 0);
        }
    // A ring that is round on a 4:3 monitor: a pixel is 1.2 times as tall as it is wide.
    for (int y = 0; y < PLATFORM_HEIGHT; ++y)
        for (int x = 0; x < PLATFORM_WIDTH; ++x) {
            double dx = x - 160, dy = (y - 100) * 1.2;
            double r = std::sqrt(dx * dx + dy * dy);
            if (r >= 54 && r < 60) put(x, y, 6);
        }
    for (int x = 0; x < PLATFORM_WIDTH; ++x) put(x, 0, 15), put(x, PLATFORM_HEIGHT - 1, 15);
    for (int y = 0; y < PLATFORM_HEIGHT; ++y) put(0, y, 15), put(PLATFORM_WIDTH - 1, y, 15);
}

void draw_marker(uint8_t* screen, int step) {
    int left = 10 + 8 * (step % 36);
    for (int y = 140; y < 146; ++y)
        for (int x = left; x < left + 6; ++x) screen[y * PLATFORM_WIDTH + x] = 2;
}

bool marker = false;
int markerStep = 0;

void report(uint16_t word) {
    char line[32];
    std::snprintf(line, sizeof line, "%04X", word);
    platform_console_line(line, false);
    if (word == KEYWORD_ESC) platform_exit(0, true);
    if (marker && word == 'f') {
        uint8_t rgb[PLATFORM_DAC_BYTES];
        platform_read_dac(rgb);
        for (int step = 0; step < 8; ++step) {
            for (uint8_t& c : rgb) c = static_cast<uint8_t>(c - c / 8);
            platform_write_dac(rgb);
            platform_wait_retrace();
        }
    } else if (marker) {
        draw_picture(platform_display());
        draw_marker(platform_display(), ++markerStep);
    }
}

bool has(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    PlatformOptions options;
    options.program = argv[0];
    options.fullscreen = has(argc, argv, "--fullscreen");
    platform_start(options);
    bool poll = has(argc, argv, "--poll");
    bool clock = has(argc, argv, "--clock");
    marker = has(argc, argv, "--marker");
    set_palette(has(argc, argv, "--border"));
    draw_picture(platform_display());
    if (marker) draw_marker(platform_display(), 0);
    platform_set_graphics_mode(true);
    char path[32];
    std::snprintf(path, sizeof path, "path %s", sdl_test_present_path());
    platform_console_line(path, false);
    uint64_t since = platform_ms();
    long passes = 0;
    for (;;) {
        uint16_t word;
        if (clock) {
            uint64_t start = platform_ms();
            while (platform_ms() - start < 20) {
            }
            if (platform_key_peek(&word)) report(platform_key_take());
        } else if (!poll || platform_key_peek(&word)) {
            report(platform_key_take());
        } else if (++passes == 50000) {
            char line[64];
            std::snprintf(line, sizeof line, "50000 empty polls in %u ms",
                          static_cast<unsigned>(platform_ms() - since));
            platform_console_line(line, false);
            passes = 0;
            since = platform_ms();
        }
    }
}
