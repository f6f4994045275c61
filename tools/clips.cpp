// SPDX-License-Identifier: GPL-3.0-or-later
// clips: plays the whole program on the headless backend and records short animated GIFs of
// it for docs/, every picture as the display showed it and for as long:
//   clip-title.gif   the title: the first page, the host's gesture, the next pages turned;
//   clip-door.gif    a visitor walking up, asked "Кто там?", its key typed, the door opening;
//   clip-capture.gif a visitor left at the door: the catcher takes it away in his sack;
//   clip-parade.gif  the 39th visitor let in and the victory parade, until the game fades out;
//                    it fades in from black at its start, so it loops without a jump.
//
//   clips DATA_DIR OUT_DIR [SCALE]
//
// SCALE (1 to 4, default 1) repeats each pixel, for a clip shown larger and still sharp.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/catalogue.h"
#include "game/game.h"
#include "game/state.h"
#include "gfx/text.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tools/gif.h"
#include "tools/headless_run.h"
#include "tools/screen_reading.h"

namespace {

std::string outDir;
int scale = 1;

// Records the display while it runs: a new frame whenever the picture or the palette changes,
// checked at least every 10 ms of virtual time and at the end of every delay.
class Recorder {
  public:
    bool on() const { return !name.empty(); }

    // With fadeIn, the clip opens with its first picture faded in from black, for a clip that
    // ends on black and loops.
    void start(const std::string& file, bool fadeIn = false) {
        name = file;
        fadesIn = fadeIn;
        frames.clear();
        clipStartUs = frameStartUs = headless_now_us();
        totalCs = 0;
        lastCheckUs = 0;
        look(true);
    }

    void look(bool force = false) {
        uint64_t now = headless_now_us();
        HeadlessCall call = headless_current_call();
        bool jumped = call == HeadlessCall::Sleep || call == HeadlessCall::Retrace;
        if (force || jumped || now - lastCheckUs >= 10000) {
            lastCheckUs = now;
            // What the display holds now has stood since the previous call into the platform.
            check(force ? now : previousCallUs);
        }
        previousCallUs = now;
    }

    void stop() {
        if (!on()) return;
        close_frame(headless_now_us());
        if (fadesIn && !frames.empty()) {
            std::vector<GifFrame> fade(FADE_STEPS, frames.front());
            for (int k = 0; k < FADE_STEPS; ++k) {
                for (size_t i = 0; i < fade[k].dac.size(); ++i)
                    fade[k].dac[i] = static_cast<uint8_t>(frames.front().dac[i] * k / FADE_STEPS);
                fade[k].delayCs = FADE_CS;
                totalCs += FADE_CS;
            }
            frames.insert(frames.begin(), fade.begin(), fade.end());
        }
        std::string path = outDir + "/" + name;
        if (!gif_write(path, frames, SCREEN_WIDTH, SCREEN_HEIGHT, scale))
            std::fprintf(stderr, "clips: cannot write %s\n", path.c_str());
        else
            std::printf("%s: %zu frames, %.1f s\n", path.c_str(), frames.size(), totalCs / 100.0);
        name.clear();
    }

    // Whether the display shows nothing but black: the palette faded out.
    static bool faded_out() {
        const uint8_t* dac = headless_dac();
        return std::all_of(dac, dac + 768, [](uint8_t c) { return c == 0; });
    }

  private:
    static constexpr int FADE_STEPS = 4, FADE_CS = 8;
    std::string name;
    bool fadesIn = false;
    std::vector<GifFrame> frames;
    uint64_t clipStartUs = 0, frameStartUs = 0, lastCheckUs = 0, previousCallUs = 0;
    int totalCs = 0;

    void check(uint64_t since) {
        const uint8_t* display = platform_display();
        const uint8_t* dac = headless_dac();
        if (!frames.empty() && !std::memcmp(frames.back().pixels.data(), display, SCREEN_BYTES) &&
            !std::memcmp(frames.back().dac.data(), dac, 768))
            return;
        // A fade changes only the palette, and every step of it is stored whole: a step of a
        // fade is kept once it has stood 80 ms, any other picture once it has stood 20 ms.
        bool fadeStep =
            !frames.empty() && !std::memcmp(frames.back().pixels.data(), display, SCREEN_BYTES);
        if (frames.empty() || since - frameStartUs >= (fadeStep ? 80000u : 20000u)) {
            if (!frames.empty()) close_frame(since);
            frames.emplace_back();
            frameStartUs = since;
        }
        // A picture that stood for less than that is not seen: the new one takes its place.
        frames.back().pixels.assign(display, display + SCREEN_BYTES);
        std::memcpy(frames.back().dac.data(), dac, 768);
    }

    // The frame's time in hundredths of a second, counted from the clip's start so the
    // rounding does not add up.
    void close_frame(uint64_t endUs) {
        int end = static_cast<int>((endUs - clipStartUs + 5000) / 10000);
        frames.back().delayCs = std::max(2, end - totalCs);
        totalCs += frames.back().delayCs;
    }
};

Recorder recorder;
int clipsDone = 0;
constexpr int CLIPS = 4;

void start_clip(const char* name) {
    recorder.start(name);
}

void stop_clip() {
    recorder.stop();
    if (++clipsDone == CLIPS) throw HeadlessExit{0};
}

// Plays like a good player who waits a moment before typing, leaves the fifth visitor to the
// catcher, and records the clips on the way.
void watch() {
    static int visitors = 0, typedFor = -1;
    static int16_t lastX = 0, lastCaught = 0;
    static bool levelChosen = false, menuChosen = false;
    static uint64_t waitingSince = 0;
    if (recorder.on()) recorder.look();
    if (!menuChosen && text_on_screen(cp866("(нажмите 1, 2 или 3)"), 5, 80, 12)) {
        menuChosen = true;
        headless_push_key('2');
    }
    if (!levelChosen && text_on_screen(cp866("(нажмите 1 или 2)"), 5, 80, 12)) {
        levelChosen = true;
        headless_push_key('1');
    }
    if (gameMode == 0 || catalogue[gameBackdrop.slot] == nullptr) return;
    const GameState& g = game;
    uint64_t now = headless_now_us();
    if (g.visitorX == 340 && lastX != 340) {
        ++visitors;
        if (visitors == 3) start_clip("clip-door.gif");
    }
    lastX = g.visitorX;
    if (g.caught != lastCaught) {
        if (visitors == 3 && g.caught > lastCaught) headless_at(now + 500000, [] { stop_clip(); });
        if (g.caught == 39) recorder.start("clip-parade.gif", true);
        lastCaught = g.caught;
    }
    if (visitors == 5 && !recorder.on() && g.visitorActive && g.visitorX == 94 &&
        g.runnerDir == 1 && g.runnerX <= 134 + 6 * 12)
        start_clip("clip-capture.gif");
    // The catcher is put back at the start once he has run off with the visitor.
    if (visitors == 5 && recorder.on() && g.runnerX == 350) stop_clip();
    if (g.caught == 39 && recorder.on() && Recorder::faded_out())
        stop_clip(); // the crowd has gone and the game has faded out
    if (g.visitorX != 94 || !g.visitorActive) {
        waitingSince = 0;
        return;
    }
    if (waitingSince == 0) waitingSince = now;
    if (typedFor == visitors || visitors == 5 || now - waitingSince < 600000) return;
    typedFor = visitors;
    headless_push_key(g.target);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: clips DATA_DIR OUT_DIR [SCALE]\n");
        return 2;
    }
    if (argc == 4) scale = std::atoi(argv[3]);
    if (scale < 1 || scale > 4) {
        std::fprintf(stderr, "clips: SCALE is 1 to 4\n");
        return 2;
    }
    outDir = std::filesystem::absolute(argv[2]).string();
    std::filesystem::create_directories(outDir);
    std::string scratch = enter_scratch_copy(argv[1], "ktotam-clips");
    if (scratch.empty()) {
        std::fprintf(stderr, "clips: cannot copy the art files of %s\n", argv[1]);
        return 2;
    }
    fresh_headless_machine(20261221);
    headless_set_observer(watch);
    // The title: from the first page after the fade-in, two pages turned with Enter.
    headless_at(1200000, [] { start_clip("clip-title.gif"); });
    headless_at(5100000, [] { headless_push_key(KEYWORD_ENTER); });
    headless_at(7000000, [] { headless_push_key(KEYWORD_ENTER); });
    headless_at(8800000, [] { stop_clip(); });
    headless_at(11000000, [] { headless_push_key(KEYWORD_ENTER); });
    int status = run_program();
    std::filesystem::remove_all(scratch);
    if (clipsDone != CLIPS) {
        std::fprintf(stderr, "clips: only %d of %d clips were made\n", clipsDone, CLIPS);
        return 1;
    }
    return status;
}
