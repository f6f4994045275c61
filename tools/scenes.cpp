// SPDX-License-Identifier: GPL-3.0-or-later
// scenes: plays the whole program on the headless backend with the built asset files and
// snaps the screens a reviewer wants to see, composed by the game's own code:
// the title with the panel, the host and a page; the first menu; a game in progress with a
// wrong key in the visitor's balloon; the question balloon; the door letting a visitor in; a
// capture; the full icon row with the victory parade.
//
//   scenes DATA_DIR OUT_DIR
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "game/catalogue.h"
#include "game/game.h"
#include "game/scene.h"
#include "game/state.h"
#include "gfx/text.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tools/headless_run.h"
#include "tools/screen_reading.h"

namespace {

std::string outDir;
std::set<std::string> taken;

void snap_once(const std::string& name) {
    if (!taken.insert(name).second) return;
    std::string path = outDir + "/" + name;
    if (!headless_snap(path.c_str()))
        std::fprintf(stderr, "scenes: cannot write %s\n", path.c_str());
    else
        std::printf("%s\n", path.c_str());
}

// Plays like a good player, but for a wrong key before the third visitor's right one and
// a sixth visitor left to the runner.
void watch() {
    static int visitors = 0, typedFor = -1;
    static bool wrongShown = false;
    static int16_t lastX = 0;
    const GameState& g = game;
    if (text_on_screen(cp866("(нажмите 1, 2 или 3)"), 5, 80, 12) &&
        !taken.count("scene-menu.png")) {
        snap_once("scene-menu.png");
        headless_push_key('2');
    }
    static bool levelChosen = false;
    if (!levelChosen && text_on_screen(cp866("(нажмите 1 или 2)"), 5, 80, 12)) {
        levelChosen = true;
        headless_push_key('1');
    }
    if (gameMode == 0 || catalogue[gameBackdrop.slot] == nullptr) return;
    if (g.visitorX == 340 && lastX != 340) ++visitors;
    lastX = g.visitorX;
    if (g.visitorX == 110 && g.caught >= 10) snap_once("scene-question.png");
    if (g.caught >= 4 && sprite_on_screen(doorFrames[2], 88, 149)) snap_once("scene-door.png");
    if (g.runnerX == 134 && sprite_on_screen(captureFrames[3], 134, g.runnerY))
        snap_once("scene-capture.png");
    if (g.caught == 39 && g.visitorX == 242) snap_once("scene-parade.png");
    if (g.visitorX != DOOR_X || !g.visitorActive || typedFor == visitors || visitors == 6) return;
    if (visitors == 3 && !wrongShown) {
        if (g.lastKey == 0)
            headless_push_key('!');
        else if (sprite_on_screen(answerBalloon, ANSWER_BALLOON_X, ANSWER_BALLOON_Y)) {
            snap_once("scene-game.png");
            wrongShown = true;
        }
        return;
    }
    typedFor = visitors;
    headless_push_key(uint16_t{g.target});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scenes DATA_DIR OUT_DIR\n");
        return 2;
    }
    outDir = std::filesystem::absolute(argv[2]).string();
    std::filesystem::create_directories(outDir);
    std::string scratch = enter_scratch_copy(argv[1], "ktotam-scenes");
    if (scratch.empty()) {
        std::fprintf(stderr, "scenes: cannot copy the art files of %s\n", argv[1]);
        return 2;
    }
    fresh_headless_machine(20261221);
    headless_set_observer(watch);
    // The title: page 2 with the host after his gesture, then the three pages turned.
    headless_at(5000000, [] { snap_once("scene-title.png"); });
    for (uint64_t at : {5100000, 8000000, 11000000})
        headless_at(at, [] { headless_push_key(KEYWORD_ENTER); });
    // After the game: a name for the table, any key after the table, no more games.
    bool named = false;
    headless_set_observer([&named] {
        watch();
        if (!named && text_on_screen(cp866("и нажмите Enter:"), 12, 70, 12)) {
            named = true;
            for (uint8_t c : std::string(cp866("Ежик"))) headless_push_key(c);
            headless_push_key(KEYWORD_ENTER);
            headless_at(headless_now_us() + 3000000, [] { headless_push_key(KEYWORD_ENTER); });
            headless_at(headless_now_us() + 6000000, [] { headless_push_key(0xAD); });
        }
    });
    int status = run_program();
    std::filesystem::remove_all(scratch);
    return status;
}
