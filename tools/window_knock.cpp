// SPDX-License-Identifier: GPL-3.0-or-later
// window-knock: sees and hears the game's window from outside, as a player would. It reads
// the door's part of the window many times a second for the first picture with a visitor past
// the door line (the picture the game's arrival is: the walking visitor's last step, which
// the waiting one follows a frame later), while it notes when the file SDL's disk audio
// driver writes grows; then it finds the knock in the written samples by its waveform (from
// the sound file) and puts it on the same clock by those moments. The driver writes at a
// sound card's pace, in pieces of the C library's buffer, so a sample's moment lies between
// the growths before and after it.
//
//   window-knock WINDOW_ID AUDIO_FILE SOUND_FILE SECONDS LIMIT_MS
//
// Start it before the visitor can arrive; it watches for up to SECONDS, and after the arrival
// one second and a half more for the knock to be written. Prints what it found; exits 0 when
// the written sound is not silent and the knock starts within LIMIT_MS of the arrival, 1 when
// not, 2 when it cannot watch.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "game/scene.h"
#include "platform/shared/layout.h"
#include "sound/bank.h"
#include "tools/screen_reading.h"

namespace {

// Where a sign stands once its visitor is past the door line: carried on the last step (a
// step's length short of the line at most), or held up by the waiting visitor.
constexpr int STEP_FIRST_X = AT_DOOR_X - VISITOR_STEP - WALKING_SIGN_DX;
constexpr int STEP_LAST_X = AT_DOOR_X - 1 - WALKING_SIGN_DX;
// The part of the picture holding every such cell and its border.
constexpr int AREA_X = STEP_FIRST_X - 1, AREA_Y = WALKING_SIGN_Y - 1;
constexpr int AREA_RIGHT = WAITING_SIGN_X + 8, AREA_BOTTOM = WAITING_SIGN_Y + 8;
// How much of the knock's start must match: enough to be no other sound.
constexpr size_t KNOCK_MS = 60;

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

long file_size(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

std::vector<uint8_t> read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Growth {
    double ms;
    long bytes;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: window-knock WINDOW_ID AUDIO_FILE SOUND_FILE SECONDS LIMIT_MS\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const char* audio = argv[2];
    const double limitMs = std::atof(argv[5]);
    std::vector<SoundClip> clips;
    if (!bank_decode(read_all(argv[3]), clips)) {
        std::fprintf(stderr, "window-knock: %s is no sound file\n", argv[3]);
        return 2;
    }
    auto knock = std::find_if(clips.begin(), clips.end(),
                              [](const SoundClip& c) { return c.key == SOUND_KNOCK; });
    if (knock == clips.end() || knock->samples.empty()) {
        std::fprintf(stderr, "window-knock: the sound file has no knock\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window-knock: no display\n");
        return 2;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 2;
    const PictureRect picture = picture_rect(attributes.width, attributes.height);
    // A window pixel for each picture pixel, the middle of its stretched area, as window-sign
    // reads a screenshot; only the rectangle of the door's part is fetched.
    auto wx = [&](int px) { return picture.x + (px * 2 + 1) * picture.w / 640; };
    auto wy = [&](int py) { return picture.y + (py * 2 + 1) * picture.h / 400; };
    const int left = wx(AREA_X), top = wy(AREA_Y);
    const int width = wx(AREA_RIGHT) - left + 1, height = wy(AREA_BOTTOM) - top + 1;

    std::vector<Growth> growths;
    long written = file_size(audio);
    double arrival = -1, arrivalSpread = 0, previous = -1,
           until = now_ms() + std::atof(argv[4]) * 1000;
    bool seenEmpty = false;
    while (now_ms() < until) {
        const double before = now_ms();
        XImage* image = XGetImage(display, window, left, top, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        const double after = now_ms();
        if (long size = file_size(audio); size != written) {
            growths.push_back({after, size});
            written = size;
        }
        if (!image) break; // the window is gone
        auto pixel = [&](int px, int py) { return XGetPixel(image, wx(px) - left, wy(py) - top); };
        uint8_t mask[8];
        bool sign = sign_mask(pixel, WAITING_SIGN_X, WAITING_SIGN_Y, mask);
        for (int x = STEP_FIRST_X; x <= STEP_LAST_X && !sign; ++x)
            sign = sign_mask(pixel, x, WALKING_SIGN_Y, mask);
        XDestroyImage(image);
        if (arrival < 0) {
            if (sign && seenEmpty) {
                // It came after the last look that did not see it, and before this one ended.
                arrival = (previous + after) / 2;
                arrivalSpread = (after - previous) / 2;
                until = after + 1500;
            }
            seenEmpty = seenEmpty || !sign;
        }
        previous = before;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XCloseDisplay(display);
    if (arrival < 0) {
        std::printf("no visitor came to the door\n");
        return 1;
    }

    std::vector<uint8_t> bytes = read_all(audio);
    std::vector<int16_t> heard(bytes.size() / 2);
    for (size_t i = 0; i < heard.size(); ++i)
        heard[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    const size_t loud = static_cast<size_t>(
        std::count_if(heard.begin(), heard.end(), [](int16_t s) { return s != 0; }));
    std::printf("audio: %zu samples written, %zu of them not silent\n", heard.size(), loud);
    const auto& k = knock->samples;
    const size_t n = std::min(k.size(), SOUND_RATE * KNOCK_MS / 1000);
    auto at = std::search(heard.begin(), heard.end(), k.begin(), k.begin() + static_cast<long>(n));
    if (at == heard.end()) {
        std::printf("the knock is not in the written sound\n");
        return 1;
    }
    const long sample = at - heard.begin();
    // The moment of the sample: between the growth that wrote up to it and the next one.
    double knockMs = -1, knockSpread = 0;
    for (size_t i = 1; i < growths.size(); ++i) {
        const long from = growths[i - 1].bytes / 2, to = growths[i].bytes / 2;
        if (sample < from || sample >= to) continue;
        const double a = growths[i - 1].ms, b = growths[i].ms;
        knockMs = a + (b - a) * static_cast<double>(sample - from) / static_cast<double>(to - from);
        knockSpread = b - a;
        break;
    }
    if (knockMs < 0) {
        std::printf("the knock was written before or after the watch\n");
        return 1;
    }
    const double distance = knockMs - arrival;
    std::printf("arrival at the door: %.1f ms (+-%.1f); knock written %.1f ms after it (the "
                "file grew every %.0f ms)\n",
                arrival, arrivalSpread, distance, knockSpread);
    return loud > 0 && std::fabs(distance) <= limitMs ? 0 : 1;
}
