// SPDX-License-Identifier: GPL-3.0-or-later
// The typing game in virtual time: real keys into the type-ahead buffer, the counters, the
// game state and the display read frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/catalogue.h"
#include "game/game.h"
#include "game/state.h"
#include "gfx/display.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sys/services.h"
#include "tests/unit/test_support.h"
#include "tools/screen_reading.h"

namespace {

struct Frame {
    int32_t tick;
    uint64_t us;
    GameState state;
    int16_t wrongKeys;
    int16_t misses;
    bool questionBalloon;
    bool judged; // a frame of the game loop, which reads a key (not a sequence's)
};

bool same_state(const GameState& a, const GameState& b) {
    return a.caught == b.caught && a.visitorX == b.visitorX && a.runnerX == b.runnerX &&
           a.runnerY == b.runnerY && a.lastKey == b.lastKey && a.visitorActive == b.visitorActive;
}

// Watches the game. A frame is released when the clock read in its pacing reaches the tick it
// waits for; the frame is recorded then, with the state it was drawn from. Two calls into the
// platform later (past the pacing's last clock read) a frame of the game loop reads its key:
// when that call is a key poll and the state is still the frame's, onFrame(n) runs for the
// n-th such frame, and the keys it presses count in that frame. Frames of the sequences end
// otherwise, and keys pressed then would be discarded.
class GameTest : public ::testing::Test {
  protected:
    std::vector<Frame> frames;
    int judgedFrames = 0;
    std::function<void(int)> onFrame = [](int) {};

    void SetUp() override {
        fresh_machine(1000);
        headless_set_limit(3600ull * 1000000); // a game that never ends fails instead of hanging
        open_like_the_title();
        lastFrameTick = 0;
        int32_t releasedFor = -1;
        int callsSinceRelease = 0;
        headless_set_observer([this, releasedFor, callsSinceRelease]() mutable {
            if (callsSinceRelease > 0 && ++callsSinceRelease == 3) {
                Frame& f = frames.back();
                f.judged =
                    headless_current_call() == HeadlessCall::KeyPeek && same_state(game, f.state);
                callsSinceRelease = 0;
                if (f.judged) onFrame(++judgedFrames);
            }
            if (headless_current_call() != HeadlessCall::Clock) return;
            auto tick = static_cast<int32_t>(headless_now_us() / 1000 * 182 / 10000);
            if (tick < lastFrameTick + 3 || releasedFor == lastFrameTick) return;
            releasedFor = lastFrameTick;
            callsSinceRelease = 1;
            frames.push_back({tick, headless_now_us(), game, wrongKeyCount, missCount,
                              sprite_on_screen(questionBalloon, 97, 75), false});
        });
    }
    void TearDown() override {
        headless_set_observer(nullptr);
        close_program();
    }

    int16_t play(uint16_t mode) {
        gameMode = mode;
        return run_game();
    }
    static void press(uint16_t word) { headless_push_key(word); }
    static void press_target() { press(uint16_t{game.target}); }
    const Frame& frame(int n) const { return frames.at(static_cast<size_t>(n - 1)); }
};

TEST_F(GameTest, FirstVisitorWalksToTheDoorWhileTheRunnerTurnsAndComes) {
    onFrame = [](int n) {
        if (n == 50) press(KEYWORD_BACKSPACE);
    };
    EXPECT_EQ(play(1), 0);
    ASSERT_GE(frames.size(), 50u);
    for (int n = 1; n <= 50; ++n) {
        const GameState& s = frame(n).state;
        int16_t visitor = n <= 26 ? static_cast<int16_t>(350 - 10 * n) : int16_t{94};
        EXPECT_EQ(s.visitorX, visitor) << "frame " << n;
        int16_t runner =
            n <= 7 ? static_cast<int16_t>(350 + 6 * n) : static_cast<int16_t>(392 - 6 * (n - 7));
        EXPECT_EQ(s.runnerX, runner) << "frame " << n;
        EXPECT_EQ(s.runnerDir, n < 7 ? -1 : 1) << "frame " << n;
        EXPECT_EQ(frame(n).questionBalloon, visitor >= 100 && visitor <= 140) << "frame " << n;
    }
    // The runner reached 134 in the 50th frame and took the visitor; Backspace then ended it.
    EXPECT_EQ(missCount, 1);
    EXPECT_EQ(wrongKeyCount, 1);
}

TEST_F(GameTest, RightKeyWhileWalkingIsJudgedOnlyAtTheDoor) {
    onFrame = [this](int n) {
        if (n == 10) press_target();
        if (n == 27) {
            EXPECT_EQ(frame(26).state.caught, 0);
            EXPECT_EQ(game.caught, 1) << "let in at the end of the frame that reached 90";
        }
        if (n == 30) press(KEYWORD_BACKSPACE);
    };
    EXPECT_EQ(play(2), 1);
    EXPECT_EQ(frame(25).wrongKeys, 0);
    EXPECT_EQ(missCount, 0);
}

TEST_F(GameTest, WrongKeyCountsEveryFrameUntilAKeyWithoutCharacter) {
    onFrame = [](int n) {
        if (n == 3) press('!');
        if (n == 8) press(KEYWORD_UP);
        if (n == 12) press(KEYWORD_BACKSPACE);
    };
    play(1);
    // Frames 3..7 with the wrong key, none with the cursor key, one for Backspace.
    EXPECT_EQ(wrongKeyCount, 6);
}

TEST_F(GameTest, WrongKeyAtTheDoorShowsInTheAnswerBalloonFromTheNextFrame) {
    bool balloonAt28 = false, balloonAt27 = true;
    onFrame = [&](int n) {
        if (n == 27) {
            balloonAt27 = sprite_on_screen(answerBalloon, 95, 93);
            press('!');
        }
        if (n == 28) {
            balloonAt28 = sprite_on_screen(answerBalloon, 95, 93);
            press(KEYWORD_BACKSPACE);
        }
    };
    play(1);
    EXPECT_FALSE(balloonAt27);
    EXPECT_TRUE(balloonAt28);
}

// The answer balloon speaks for the guest at the door from the air: its tail ends above the
// porch's gable (which rises from row 94), never as a stick across the porch and its lamp.
TEST_F(GameTest, AnswerBalloonsTailEndsAboveThePorch) {
    // The game's art is loaded already (SetUp): loading it again would lose the first copy.
    const Sprite* balloon = answerBalloon;
    ASSERT_NE(balloon, nullptr);
    const uint8_t* px = sprite_pixels(balloon);
    int lowest = -1;
    for (int y = 0; y < balloon->height; ++y)
        for (int x = 0; x < balloon->width; ++x)
            if (px[y * balloon->width + x] != 0) lowest = y;
    ASSERT_GE(lowest, 0);
    EXPECT_LT(93 - balloon->hotY + lowest, 94)
        << "the tail reaches row " << 93 - balloon->hotY + lowest;
}

TEST_F(GameTest, EscCountsOnceThenOpensTheDialogAndClearsTheKey) {
    onFrame = [this](int n) {
        if (n == 5) {
            press(KEYWORD_ESC);
            // The dialog waits for its answer; a second Esc closes it.
            headless_at(headless_now_us() + 2000000, [] { press(KEYWORD_ESC); });
        }
        if (n == 6) {
            EXPECT_EQ(frame(5).wrongKeys, 0);
            EXPECT_EQ(wrongKeyCount, 1);
            EXPECT_EQ(game.lastKey, 0);
            EXPECT_GT(frame(6).us - frame(5).us, 2000000u);
        }
        if (n == 8) press(KEYWORD_BACKSPACE);
    };
    play(1);
    EXPECT_EQ(wrongKeyCount, 2);
}

// The other case of a letter in code page 866 (А-П and а-п, Р-Я and р-я) or in ASCII.
uint8_t other_case(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
    if (c >= 0x80 && c <= 0x8F) return static_cast<uint8_t>(c + 0x20);
    if (c >= 0xA0 && c <= 0xAF) return static_cast<uint8_t>(c - 0x20);
    if (c >= 0x90 && c <= 0x9F) return static_cast<uint8_t>(c + 0x50);
    return static_cast<uint8_t>(c - 0x50);
}

constexpr int FIRST_WAIT = 27; // the first frame in which the first visitor stands at the door

class CaseTest : public GameTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(CaseTest, TheOtherCaseIsAWrongKey) {
    onFrame = [](int n) {
        if (n == FIRST_WAIT) press(uint16_t{other_case(game.target)});
        if (n == FIRST_WAIT + 3) press(KEYWORD_BACKSPACE);
    };
    EXPECT_EQ(play(GetParam()), 0);
    // Three frames with the wrong case, one with Backspace.
    EXPECT_EQ(wrongKeyCount, 4);
}

INSTANTIATE_TEST_SUITE_P(Capitals, CaseTest, ::testing::Values(4, 5),
                         [](const auto& info) { return "mode_" + std::to_string(info.param); });

TEST_F(GameTest, OfTwoKeysInOneFrameOnlyTheFirstCounts) {
    onFrame = [](int n) {
        if (n == FIRST_WAIT) {
            press('!');
            press_target();
        }
        if (n == FIRST_WAIT + 1) {
            EXPECT_EQ(game.caught, 0);
            EXPECT_EQ(wrongKeyCount, 1);
            press(KEYWORD_BACKSPACE);
        }
    };
    EXPECT_EQ(play(1), 0);
}

TEST_F(GameTest, CaptureAtZeroKeepsZeroAndTheRunnerRunsOffAndComesBack) {
    onFrame = [](int) {
        if (missCount == 0) return;
        // The first frame after the capture: the runner walks in again from 350.
        EXPECT_EQ(game.runnerX, 356);
        EXPECT_EQ(game.runnerY, 130);
        EXPECT_EQ(game.runnerDir, -1);
        EXPECT_EQ(game.caught, 0);
        press(KEYWORD_BACKSPACE);
    };
    EXPECT_EQ(play(3), 0);
    std::vector<Frame> runOff;
    for (const Frame& f : frames)
        if (f.state.runnerY < 130) runOff.push_back(f);
    ASSERT_EQ(runOff.size(), 28u);
    EXPECT_EQ(runOff.front().state.runnerX, 128);
    EXPECT_EQ(runOff.back().state.runnerX, -34);
    EXPECT_EQ(runOff.back().state.runnerY, 102);
    // During the run-off the count stands at -1, so the icon row is empty.
    for (const Frame& f : runOff) EXPECT_EQ(f.state.caught, -1);
    EXPECT_EQ(missCount, 1);
}

TEST_F(GameTest, CatchInTheFrameTheRunnerArrivesWins) {
    onFrame = [](int n) {
        if (n == 50) {
            EXPECT_EQ(game.runnerX, 134);
            press_target();
        }
        if (n == 52) press(KEYWORD_BACKSPACE);
    };
    EXPECT_EQ(play(1), 1);
    EXPECT_EQ(missCount, 0);
}

TEST_F(GameTest, ThirtyNineCatchesPlayTheParadeAndWin) {
    int typedFor = -1, visitors = 0;
    onFrame = [&](int) {
        if (game.visitorX == 94 && game.visitorActive && typedFor != visitors) {
            typedFor = visitors;
            press_target();
        }
        if (game.visitorX == 340) ++visitors; // a new visitor's first frame
    };
    EXPECT_EQ(play(2), 39);
    EXPECT_EQ(missCount, 0);
    EXPECT_EQ(wrongKeyCount, 0);
    EXPECT_GE(frames.back().state.visitorX, 494) << "the parade marched to the right edge";
}

TEST_F(GameTest, EachModeAsksTheKeysForItsAlphabetWhileItPlays) {
    const struct {
        uint16_t mode;
        PlatformAlphabet alphabet;
    } cases[] = {
        {1, PlatformAlphabet::Russian}, {2, PlatformAlphabet::Latin}, {3, PlatformAlphabet::System},
        {4, PlatformAlphabet::Russian}, {5, PlatformAlphabet::Latin},
    };
    for (const auto& c : cases) {
        PlatformAlphabet during = PlatformAlphabet::System;
        platform_set_alphabet(c.alphabet == PlatformAlphabet::System ? PlatformAlphabet::Latin
                                                                     : PlatformAlphabet::System);
        judgedFrames = 0;
        onFrame = [&](int n) {
            if (n == 1) during = headless_alphabet();
            if (n == 2) press(KEYWORD_BACKSPACE);
        };
        play(c.mode);
        EXPECT_EQ(during, c.alphabet) << "mode " << c.mode;
        EXPECT_EQ(headless_alphabet(), PlatformAlphabet::System)
            << "mode " << c.mode << ": the results take the system's keys";
    }
}

TEST_F(GameTest, FramesAreReleasedEveryThreeTicks) {
    onFrame = [](int n) {
        if (n == 40) press(KEYWORD_BACKSPACE);
    };
    play(1);
    for (int n = 2; n <= 40; ++n) {
        EXPECT_EQ(frame(n).tick - frame(n - 1).tick, 3) << "frame " << n;
        // Released within two milliseconds of the tick it waited for, far less than a tick.
        uint64_t due = (static_cast<uint64_t>(frame(n).tick) * 10000000 + 181) / 182;
        EXPECT_LT(frame(n).us - due, 2000u) << "frame " << n;
    }
}

// The parade from a given runner position: the frames it takes and how often the runner's
// reaction plays (each plays its face three times, each time ending with a 70 ms flash; the
// parade itself never pauses otherwise).
struct ParadeCase {
    int16_t runnerX;
    int reactions;
};

class ParadeTest : public GameTest, public ::testing::WithParamInterface<ParadeCase> {};

TEST_P(ParadeTest, FramesAndReaction) {
    game = GameState{};
    game.caught = 39;
    game.runnerX = GetParam().runnerX;
    game.runnerY = 130;
    game.runnerDir = -1;
    int longFlashes = 0, paced = 0;
    int32_t tick = lastFrameTick;
    uint64_t before = headless_now_us();
    auto count_frame = [&] {
        if (lastFrameTick != tick) tick = lastFrameTick, ++paced;
    };
    headless_set_observer([&] {
        count_frame();
        uint64_t now = headless_now_us();
        if (headless_current_call() == HeadlessCall::Sleep && now - before == 70000) ++longFlashes;
        before = now;
    });
    victory_parade();
    count_frame();
    EXPECT_EQ(paced, 68);
    EXPECT_EQ(longFlashes, 3 * GetParam().reactions);
    EXPECT_EQ(game.visitorX, 500);
}

INSTANTIATE_TEST_SUITE_P(RunnerPositions, ParadeTest,
                         // 158 starts 66 ahead: its first step right brings it to 72, and the
                         // reaction plays although it started less than 72 ahead.
                         ::testing::Values(ParadeCase{110, 0}, ParadeCase{152, 0},
                                           ParadeCase{158, 1}, ParadeCase{164, 1},
                                           ParadeCase{350, 1}, ParadeCase{-40, 0}),
                         [](const auto& info) {
                             int x = info.param.runnerX;
                             return (x < 0 ? "runner_at_minus_" : "runner_at_") +
                                    std::to_string(x < 0 ? -x : x);
                         });

} // namespace
