// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard strip: for every character of every mode the key lit is the one that types it
// (Shift lit with it where the character needs it), read back from the strip's pixels; and in
// whole games on the virtual clock, the keyboard after a mistake only, the count, and a wrong
// key in red in the answer balloon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/hints_wiring.h"
#include "app/options.h"
#include "game/game.h"
#include "game/observer.h"
#include "game/scene.h"
#include "game/state.h"
#include "hints/keyboard.h"
#include "hints/strip.h"
#include "platform/codepage.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/shared/keys.h"
#include "tests/unit/case_names.h"
#include "tests/unit/test_support.h"

namespace {

using Strip = std::vector<uint8_t>;

Strip drawn(const StripState& s) {
    Strip rgb(PLATFORM_STRIP_BYTES);
    draw_strip(s, rgb.data());
    return rgb;
}

StripColour pixel(const uint8_t* rgb, int x, int y) {
    const uint8_t* p = rgb + (y * PLATFORM_WIDTH + x) * 3;
    return {p[0], p[1], p[2]};
}

// A pixel of the key's face that no label covers: its left column.
StripColour face_of(const uint8_t* rgb, const StripKey& k) {
    return pixel(rgb, k.x, k.y + 1);
}

// Whether the key shows lit: a key no character needs in the mode never does.
bool is_lit(const StripState& s, const uint8_t* rgb, const StripKey& k) {
    StripColour lit = key_face(s, k.usage, KeyLook::LIT);
    return lit != key_face(s, k.usage, KeyLook::REST) && face_of(rgb, k) == lit;
}

// The keys shown lit, by their KeyboardEvent.code names.
std::vector<std::string> lit_keys(const StripState& s, const uint8_t* rgb) {
    std::vector<std::string> lit;
    for (const StripKey& k : strip_keys())
        if (is_lit(s, rgb, k))
            lit.emplace_back(k.usage == LEFT_SHIFT_USAGE    ? "ShiftLeft"
                             : k.usage == RIGHT_SHIFT_USAGE ? "ShiftRight"
                                                            : key_code_name(k.usage));
    return lit;
}

bool keyboard_up(const uint8_t* rgb) {
    return face_of(rgb, *strip_key(KEY_USAGE_F)) != STRIP_GROUND;
}

uint8_t cp866(const char* utf8) {
    uint32_t c = 0;
    utf8_decode(utf8, std::strlen(utf8), &c);
    return static_cast<uint8_t>(cp866_from_unicode(c));
}

StripState waiting_for(uint16_t mode, uint8_t character) {
    StripState s;
    strip_on_event(s, {.kind = GameEventKind::START, .mode = mode});
    strip_on_event(s, {.kind = GameEventKind::SHOWN, .character = character});
    return s;
}

// Keys of each keyboard as a child finds them printed: which key and which Shift.
struct LitCase {
    uint16_t mode;
    const char* character;
    std::vector<std::string> lit;
};

const LitCase LIT_CASES[] = {
    {1, "ш", {"KeyI"}},
    {1, "ё", {"Backquote"}},
    {1, "х", {"BracketLeft"}},
    {1, "ж", {"Semicolon"}},
    {1, "б", {"Comma"}},
    {1, "ю", {"Period"}},
    {1, "я", {"KeyZ"}},
    {4, "Ш", {"ShiftLeft", "KeyI"}},
    {4, "Ф", {"ShiftRight", "KeyA"}},
    {4, "Э", {"Quote", "ShiftLeft"}},
    {2, "q", {"KeyQ"}},
    {2, "m", {"KeyM"}},
    {5, "Q", {"KeyQ", "ShiftRight"}},
    {5, "P", {"KeyP", "ShiftLeft"}},
    {3, "!", {"Digit1", "ShiftRight"}},
    {3, "\"", {"Quote", "ShiftLeft"}},
    {3, "~", {"Backquote", "ShiftRight"}},
    {3, "/", {"Slash"}},
    {3, "?", {"Slash", "ShiftLeft"}},
    {3, "0", {"Digit0"}},
    {3, "\\", {"Backslash"}},
    {3, "|", {"Backslash", "ShiftLeft"}},
    {3, "+", {"Equal", "ShiftLeft"}},
};

class LitKey : public ::testing::TestWithParam<LitCase> {};

TEST_P(LitKey, IsTheKeyPrintedWithIt) {
    const LitCase& c = GetParam();
    StripState s = waiting_for(c.mode, cp866(c.character));
    Strip rgb = drawn(s);
    std::vector<std::string> want = c.lit;
    std::vector<std::string> got = lit_keys(s, rgb.data());
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "mode " << c.mode << ", " << c.character;
}

INSTANTIATE_TEST_SUITE_P(Keyboards, LitKey, ::testing::ValuesIn(LIT_CASES),
                         [](const ::testing::TestParamInfo<LitCase>& info) {
                             return "mode" + std::to_string(info.param.mode) + "_code" +
                                    std::to_string(cp866(info.param.character));
                         });

// What the shared key table says types a character in a mode's alphabet, alone or with Shift.
bool types(uint16_t mode, int usage, bool shift, uint8_t character) {
    int c = (mode == 1 || mode == 4) ? key_russian_char(usage, KeyMods{.shift = shift})
                                     : key_qwerty_char(usage, shift);
    return c == character;
}

TEST(StripKeys, EveryCharacterOfEveryModeLightsTheKeyThatTypesIt) {
    for (uint16_t mode = 1; mode <= 5; ++mode)
        for (int i = 0; i < char_set_length(mode); ++i) {
            auto character = static_cast<uint8_t>(charSets[mode - 1][i]);
            StripState s = waiting_for(mode, character);
            Strip rgb = drawn(s);
            int lit = 0, shifts = 0;
            bool right = false, shifted = false;
            for (const StripKey& k : strip_keys()) {
                if (!is_lit(s, rgb.data(), k)) continue;
                if (k.usage == LEFT_SHIFT_USAGE || k.usage == RIGHT_SHIFT_USAGE) {
                    ++shifts;
                    continue;
                }
                ++lit;
                right =
                    types(mode, k.usage, false, character) || types(mode, k.usage, true, character);
                shifted = !types(mode, k.usage, false, character);
            }
            SCOPED_TRACE("mode " + std::to_string(mode) + ", code " + std::to_string(character));
            EXPECT_EQ(lit, 1);
            EXPECT_TRUE(right);
            EXPECT_EQ(shifts, shifted ? 1 : 0);
        }
}

TEST(StripKeys, TheKeysLieApartInsideTheStrip) {
    auto keys = strip_keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const StripKey& a = keys[i];
        EXPECT_GE(a.x, 0);
        EXPECT_LE(a.x + a.w, PLATFORM_WIDTH);
        EXPECT_LE(a.y + 1 + a.h, PLATFORM_STRIP_HEIGHT);
        for (size_t j = i + 1; j < keys.size(); ++j) {
            const StripKey& b = keys[j];
            bool apart =
                a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << a.usage << " and " << b.usage << " overlap";
        }
    }
}

TEST(StripKeys, TheWrongKeyIsRedAndTheWaitingOneStaysLit) {
    StripState s = waiting_for(1, cp866("ш"));
    strip_on_event(s, {.kind = GameEventKind::KEY, .character = cp866("щ"), .target = cp866("ш")});
    Strip rgb = drawn(s);
    EXPECT_EQ(face_of(rgb.data(), *strip_key(18)), STRIP_WRONG); // KeyO: щ
    EXPECT_EQ(lit_keys(s, rgb.data()), std::vector<std::string>{"KeyI"});
    // A key with nothing in the mode's alphabet is red where the system's layout has it.
    strip_on_event(s, {.kind = GameEventKind::KEY, .character = '1', .target = cp866("ш")});
    rgb = drawn(s);
    EXPECT_EQ(face_of(rgb.data(), *strip_key(30)), STRIP_WRONG); // Digit1
    EXPECT_NE(face_of(rgb.data(), *strip_key(18)), STRIP_WRONG);
    // The right key clears it; Esc and Backspace are no answers and leave it.
    strip_on_event(s, {.kind = GameEventKind::KEY, .character = KEY_ESC, .target = cp866("ш")});
    EXPECT_EQ(s.wrong, '1');
    strip_on_event(s, {.kind = GameEventKind::KEY, .character = cp866("ш"), .target = cp866("ш")});
    EXPECT_EQ(s.wrong, 0);
}

// The game's events in the order a game has them, and whether the keyboard is up after each,
// with the count.
struct StepCase { // NOLINT(clang-analyzer-optin.performance.Padding): read in table order
    const char* what;
    StripKeyboard keyboard;
    std::vector<GameEvent> events;
    bool up;
    int16_t letIn;
};

GameEvent walk() {
    return {.kind = GameEventKind::WALK, .character = 'a'};
}
GameEvent key(uint8_t c) {
    return {.kind = GameEventKind::KEY, .character = c, .target = 'a'};
}
const GameEvent START{.kind = GameEventKind::START, .mode = 2};
const GameEvent AT_DOOR{.kind = GameEventKind::SHOWN, .character = 'a'};
const GameEvent LET_IN{.kind = GameEventKind::LET_IN, .character = 'a'};
const GameEvent TAKEN{.kind = GameEventKind::TAKEN, .character = 'a'};

const StripKeyboard ALWAYS = StripKeyboard::ALWAYS, AFTER = StripKeyboard::AFTER_MISTAKE;

const StepCase STEP_CASES[] = {
    {"always up from the start", ALWAYS, {START}, true, 0},
    {"always up after a let in", ALWAYS, {START, walk(), AT_DOOR, key('a'), LET_IN}, true, 1},
    {"after mistakes: down at the start", AFTER, {START, walk(), AT_DOOR}, false, 0},
    {"after mistakes: the right key keeps it down",
     AFTER,
     {START, walk(), AT_DOOR, key('a')},
     false,
     0},
    {"after mistakes: a command key is no mistake", AFTER, {START, walk(), key(KEY_ESC)}, false, 0},
    {"after mistakes: up at a wrong key", AFTER, {START, walk(), AT_DOOR, key('s')}, true, 0},
    {"after mistakes: up at a wrong key before the door",
     AFTER,
     {START, walk(), key('s')},
     true,
     0},
    {"after mistakes: up while the next visitor walks",
     AFTER,
     {START, walk(), AT_DOOR, key('s'), walk()},
     true,
     0},
    {"after mistakes: down when one is let in",
     AFTER,
     {START, walk(), AT_DOOR, key('s'), key('a'), LET_IN},
     false,
     1},
    {"after mistakes: up from a visitor taken",
     AFTER,
     {START, walk(), AT_DOOR, TAKEN, walk()},
     true,
     0},
    {"after mistakes: down again at the next let in",
     AFTER,
     {START, walk(), AT_DOOR, LET_IN, walk(), AT_DOOR, TAKEN, walk(), AT_DOOR, LET_IN},
     false,
     1},
    {"after mistakes: a new game starts down", AFTER, {START, walk(), key('s'), START}, false, 0},
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, KeyboardAndCount) {
    const StepCase& c = GetParam();
    StripState s;
    s.keyboard = c.keyboard;
    for (const GameEvent& e : c.events) strip_on_event(s, e);
    Strip rgb = drawn(s);
    EXPECT_EQ(keyboard_up(rgb.data()), c.up);
    EXPECT_EQ(s.letIn, c.letIn);
}

INSTANTIATE_TEST_SUITE_P(Games, Steps, ::testing::ValuesIn(STEP_CASES), NamedByWhat{});

TEST(StripCount, NeverBelowNoneNorPastTheParade) {
    StripState s;
    strip_on_event(s, START);
    strip_on_event(s, TAKEN);
    EXPECT_EQ(s.letIn, 0);
    for (int i = 0; i < WIN_AFTER + 5; ++i) strip_on_event(s, LET_IN);
    EXPECT_EQ(s.letIn, WIN_AFTER + 1);
}

// Whole games with the helpers wired as the programs wire them.
class HintsPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        fresh_machine(1000);
        headless_set_limit(3600ull * 1000000);
        open_like_the_title();
    }
    void TearDown() override {
        set_game_observer(nullptr);
        headless_set_observer(nullptr);
        set_wrong_answer_ink(0);
        close_program();
    }

    // Ink pixels of the colour in the answer balloon's character cell.
    static int answer_pixels(uint8_t ink) {
        const uint8_t* d = platform_display();
        int n = 0;
        for (int y = ANSWER_Y; y < ANSWER_Y + 8; ++y)
            for (int x = ANSWER_X; x < ANSWER_X + 8; ++x) n += d[y * PLATFORM_WIDTH + x] == ink;
        return n;
    }

    // One game of mode 2: the first visitor let in after a wrong key, the second taken, the
    // third let in at once; then Backspace. Whether the keyboard is up is looked at while each
    // visitor walks up, and at the first one's door before and after the wrong key.
    void play(const char* option) {
        Options options;
        CommandLineError error;
        const char* argv[] = {"ktotam-replay", option, "s.replay"};
        ASSERT_TRUE(read_command_line(Program::Replay, 3, argv, options, error));
        options.sound = options.voice = false; // this test listens for nothing
        keep_hints(options);
        ASSERT_TRUE(platform_strip_shown());
        int visitor = 0, walk = 0;
        int16_t lastX = 0;
        bool waiting = false;
        uint64_t since = 0, pressed = 0;
        headless_set_observer([&] {
            uint64_t now = headless_now_us();
            bool atDoor = game.visitorActive == 1 && game.visitorX < AT_DOOR_X;
            bool walking = game.visitorActive == 1 && !atDoor;
            if (walking && game.visitorX > lastX) ++walk;
            lastX = walking ? game.visitorX : int16_t{0};
            if (atDoor && !waiting) since = now, ++visitor;
            waiting = atDoor;
            bool up = keyboard_up(platform_strip());
            if (walking && walk <= 4) upWhileWalking[walk - 1].push_back(up);
            if (atDoor && visitor == 1 && game.lastKey == 0) upAtFirstDoor.push_back(up);
            if (atDoor && visitor == 1 && game.lastKey == '!') {
                upAfterWrong.push_back(up);
                if (answer_pixels(WRONG_ANSWER_INK) > 0) redSeen = true;
                if (answer_pixels(0) > 0) blackSeen = true;
            }
            if (!waiting) return;
            auto press_once = [&](uint16_t word, uint64_t after) {
                if (now - since >= after && pressed < since + after) {
                    pressed = since + after;
                    headless_push_key(word);
                }
            };
            if (visitor == 1) {
                press_once('!', 800000);
                press_once(game.target, 1600000);
            }
            if (visitor == 3) press_once(game.target, 500000);
            if (visitor == 4) press_once(KEYWORD_BACKSPACE, 300000);
        });
        game = GameState{}; // no visitor of another test's game during the fade-in
        gameMode = 2;
        run_game();
    }

    // Up or not while visitors 1 to 4 walk to the door.
    std::vector<bool> upWhileWalking[4], upAtFirstDoor, upAfterWrong;
    bool redSeen = false, blackSeen = false;
};

bool all(const std::vector<bool>& v, bool want) {
    return !v.empty() && std::all_of(v.begin(), v.end(), [want](bool b) { return b == want; });
}

TEST_F(HintsPlay, KeyboardOnlyFromAMistakeUntilTheNextLetIn) {
    play("--hints=mistakes");
    EXPECT_TRUE(all(upWhileWalking[0], false)) << "before any mistake";
    EXPECT_TRUE(all(upAtFirstDoor, false)) << "at the door before the wrong key";
    EXPECT_TRUE(all(upAfterWrong, true)) << "after the wrong key";
    EXPECT_TRUE(all(upWhileWalking[1], false)) << "after the visitor was let in";
    EXPECT_TRUE(all(upWhileWalking[2], true)) << "after a visitor was taken";
    EXPECT_TRUE(all(upWhileWalking[3], false)) << "after the next was let in";
    EXPECT_TRUE(redSeen) << "the wrong key in the balloon in the helpers' red";
    EXPECT_FALSE(blackSeen);
}

TEST_F(HintsPlay, KeyboardAlwaysWithAllTheHelpers) {
    play("--hints");
    for (const auto& v : upWhileWalking) EXPECT_TRUE(all(v, true));
    EXPECT_TRUE(all(upAtFirstDoor, true));
    EXPECT_TRUE(all(upAfterWrong, true));
}

} // namespace
