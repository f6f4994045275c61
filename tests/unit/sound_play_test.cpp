// SPDX-License-Identifier: GPL-3.0-or-later
// The game heard, on the headless backend's virtual clock: a game is played with the effects
// and the voice on, and each sound is found in the mixed samples by its own waveform, at the
// moment the game state says it belongs to: the knock as the picture shows a visitor at the
// door, the character's name after it, a wrong key's sound, the door as a visitor is let in,
// the catcher's run as one is taken. Nothing is heard when neither is chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/observer.h"
#include "game/scene.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "sound/bank.h"
#include "sound/sound.h"
#include "tests/unit/test_support.h"

namespace {

// 50 ms: what a player hears as "at the same moment".
constexpr size_t TOLERANCE = SOUND_RATE / 20;

struct Moment {
    uint64_t us;
    uint8_t character;
};

size_t sample_of(uint64_t us) {
    return static_cast<size_t>(us * SOUND_RATE / 1000000);
}

class SoundPlay : public ::testing::Test {
  protected:
    std::map<uint16_t, std::vector<int16_t>> clips;
    std::vector<Moment> shown, letIn, taken, wrong;

    void SetUp() override {
        fresh_machine(1000);
        headless_set_limit(3600ull * 1000000);
        open_like_the_title();
        std::vector<SoundClip> read;
        ASSERT_TRUE(bank_decode(read_bytes(data_dir() + "/" + SOUND_FILE), read));
        for (SoundClip& c : read) clips[c.key] = c.samples;
    }
    void TearDown() override {
        set_game_observer(nullptr);
        headless_set_observer(nullptr);
        sound_stop();
        close_program();
    }

    // Plays one game of mode: the first visitor let in after a wrong key, the second taken,
    // the third let in; then Backspace. The moments are read from the game's state as the
    // clock moves, never from the sound code: a visitor at the door in the picture, a key
    // read (the game judges keys at the end of a frame), the catcher at a waiting visitor.
    void play(uint16_t mode) {
        uint64_t atDoorSince = 0, lastPress = 0;
        int visitor = 0;
        bool waiting = false, atVisitor = false;
        uint8_t lastKey = 0;
        headless_set_observer([&] {
            uint64_t now = headless_now_us();
            bool atDoor = game.visitorActive == 1 && game.visitorX < AT_DOOR_X;
            if (atDoor && !waiting) {
                atDoorSince = now;
                ++visitor;
                shown.push_back({now, game.target});
            }
            waiting = atDoor;
            if (game.lastKey != lastKey && game.lastKey != 0) {
                if (game.lastKey == game.target) letIn.push_back({now, game.target});
                if (game.lastKey == '!') wrong.push_back({now, '!'});
            }
            lastKey = game.lastKey;
            bool caughtUp = waiting && game.runnerX == CAPTURE_X;
            if (caughtUp && !atVisitor) taken.push_back({now, game.target});
            atVisitor = caughtUp;
            if (!waiting) return;
            auto press_once = [&](uint16_t word, uint64_t after) {
                if (now - atDoorSince >= after && lastPress < atDoorSince + after) {
                    lastPress = atDoorSince + after;
                    headless_push_key(word);
                }
            };
            if (visitor == 1) {
                press_once('!', 1600000);
                press_once(game.target, 2200000);
            }
            if (visitor == 3) press_once(game.target, 1000000);
            if (visitor == 4) press_once(KEYWORD_BACKSPACE, 2500000);
        });
        gameMode = mode;
        run_game();
    }

    // Where clip is found in heard, exactly as made, from `early` samples before sample at to
    // `late` after; none when it is not there. Only its first `ms` milliseconds are compared
    // where another sound joins it then (0: the whole clip).
    std::optional<size_t> find(const std::vector<int16_t>& heard, uint16_t key, size_t at,
                               size_t early = TOLERANCE, size_t late = TOLERANCE, size_t ms = 0) {
        const std::vector<int16_t>& whole = clips.at(key);
        size_t n = ms ? std::min(whole.size(), SOUND_RATE * ms / 1000) : whole.size();
        size_t from = at > early ? at - early : 0;
        for (size_t p = from; p <= at + late && p + n <= heard.size(); ++p)
            if (std::equal(whole.begin(), whole.begin() + static_cast<long>(n),
                           heard.begin() + static_cast<long>(p)))
                return p;
        return std::nullopt;
    }
};

TEST_F(SoundPlay, EachSoundIsHeardAtItsMoment) {
    headless_keep_sound(true);
    std::string why;
    ASSERT_TRUE(sound_start({.effects = true, .voice = true}, data_dir() + "/" + SOUND_FILE, why))
        << why;
    set_game_observer(sound_on_event);
    play(1);
    const std::vector<int16_t>& heard = headless_sound();
    ASSERT_EQ(shown.size(), 4u);
    ASSERT_EQ(letIn.size(), 2u);
    ASSERT_EQ(taken.size(), 1u);
    ASSERT_EQ(wrong.size(), 1u);
    for (const Moment& m : shown) {
        std::optional<size_t> knock = find(heard, SOUND_KNOCK, sample_of(m.us));
        ASSERT_TRUE(knock) << "no knock within 50 ms of the visitor shown at the door at "
                           << m.us / 1000 << " ms";
        // The name comes once the knock is over.
        std::optional<size_t> name = find(heard, m.character, *knock + SOUND_RATE * 550 / 1000);
        EXPECT_TRUE(name) << "the name of code " << int(m.character) << " after the knock";
    }
    EXPECT_TRUE(find(heard, SOUND_WRONG, sample_of(wrong[0].us)))
        << "a wrong key's sound as the game reads it at " << wrong[0].us / 1000 << " ms";
    for (const Moment& m : letIn)
        // The next visitor's steps may join the door as soon as 260 ms on, the happy note 300.
        EXPECT_TRUE(find(heard, SOUND_DOOR, sample_of(m.us), TOLERANCE, TOLERANCE, 250))
            << "the door opening as the visitor is let in at " << m.us / 1000 << " ms";
    // The catcher takes the visitor at the end of the frame that shows him there, the sack's swing
    // joining the run 600 ms on.
    EXPECT_TRUE(find(heard, SOUND_RUN, sample_of(taken[0].us), 0, SOUND_RATE * 220 / 1000, 590))
        << "the catcher's run as the visitor is taken at " << taken[0].us / 1000 << " ms";
}

TEST_F(SoundPlay, NothingIsHeardWhenNothingIsChosen) {
    headless_keep_sound(true);
    std::string why;
    ASSERT_TRUE(sound_start({}, data_dir() + "/" + SOUND_FILE, why));
    set_game_observer(sound_on_event);
    play(2);
    const std::vector<int16_t>& heard = headless_sound();
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](int16_t s) { return s == 0; }));
    EXPECT_EQ(shown.size(), 4u);
}

TEST_F(SoundPlay, AMissingOrDamagedFileIsSaidAndTheGamePlaysSilently) {
    std::string dir = scratch_dir();
    write_bytes(dir + "/damaged.snd", {'K', 'T', 'S', 'N', 'D', 1, 0x22, 0x56, 5, 0});
    for (const std::string& path : {dir + "/missing.snd", dir + "/damaged.snd"}) {
        std::string why;
        EXPECT_FALSE(sound_start({.effects = true, .voice = true}, path, why)) << path;
        EXPECT_NE(why.find(path), std::string::npos) << why;
    }
    headless_keep_sound(true);
    set_game_observer(sound_on_event);
    play(1);
    EXPECT_EQ(shown.size(), 4u);
    const std::vector<int16_t>& heard = headless_sound();
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](int16_t s) { return s == 0; }));
}

} // namespace
