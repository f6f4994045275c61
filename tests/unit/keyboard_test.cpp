// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard input: the key values made from key words, peeking without taking, flushing, the
// size of the type-ahead buffer, and which codes answer yes or no.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gfx/cp866.h"
#include "platform/headless/headless.h"
#include "sys/keyboard.h"
#include "tests/unit/test_support.h"

namespace {

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override { fresh_machine(); }
};

struct KeyCase {
    uint16_t word;
    int16_t value;
    const char* what;
};

TEST_F(Keyboard, KeyWordsGiveTheirKeyValues) {
    const KeyCase cases[] = {
        {0x1E61, 'a', "letter a"},
        {0x1C0D, 0x0D, "Enter"},
        {0x011B, 0x1B, "Esc"},
        {0x0E08, 0x08, "Backspace"},
        {0x2CA4, 164, "cyrillic small de, stays positive"},
        {0x0084, 0x84, "cyrillic capital de with no scan code"},
        {0x00FF, 255, "code FFh"},
        {0x4800, 0x4800, "cursor up"},
        {0x3B00, 0x3B00, "F1"},
        {0x8500, static_cast<int16_t>(0x8500), "F11: the whole word, low byte 0"},
        {0x0000, -1, "Ctrl+Break"},
    };
    for (const auto& c : cases) {
        fresh_machine();
        ASSERT_TRUE(headless_push_key(c.word));
        EXPECT_EQ(kbd_peek(), c.value) << c.what;
        EXPECT_EQ(kbd_read(), c.value) << c.what;
        EXPECT_EQ(kbd_peek(), 0) << c.what;
    }
}

TEST_F(Keyboard, CtrlBreakReadsAsFFhInItsLowByte) {
    headless_push_key(0x0000);
    EXPECT_EQ(static_cast<uint8_t>(kbd_read()), 0xFF);
}

TEST_F(Keyboard, PeekLeavesTheKeyWaiting) {
    EXPECT_EQ(kbd_peek(), 0);
    headless_push_key(0x1E61);
    headless_push_key(0x3062);
    EXPECT_EQ(kbd_peek(), 'a');
    EXPECT_EQ(kbd_peek(), 'a');
    EXPECT_EQ(kbd_read(), 'a');
    EXPECT_EQ(kbd_peek(), 'b');
    EXPECT_EQ(kbd_read(), 'b');
    EXPECT_EQ(kbd_peek(), 0);
}

TEST_F(Keyboard, FlushEmptiesTheBuffer) {
    kbd_flush(); // nothing typed: returns at once
    for (uint16_t word : {0x1E61, 0x4800, 0x0000, 0x2CA4}) headless_push_key(word);
    kbd_flush();
    EXPECT_EQ(kbd_peek(), 0);
    headless_push_key(0x1C0D);
    EXPECT_EQ(kbd_peek(), 0x0D);
}

TEST_F(Keyboard, ReadWaitsForAKeyTypedLater) {
    headless_at(300000, [] { headless_push_key(0x1559); });
    EXPECT_EQ(kbd_read(), 'Y');
    EXPECT_GE(headless_now_us(), 300000u);
}

TEST_F(Keyboard, TypeAheadBufferHoldsFifteenKeys) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(headless_push_key(static_cast<uint16_t>('a' + i)));
    EXPECT_FALSE(headless_push_key('z')); // the sixteenth is lost
    for (int i = 0; i < 15; ++i) EXPECT_EQ(kbd_read(), 'a' + i);
    EXPECT_EQ(kbd_peek(), 0);
}

TEST_F(Keyboard, YesAndNoKeys) {
    // The keys marked Д and Н, in either case, as the Russian and the Latin mode of a Russian
    // keyboard type them; no other code is an answer.
    const std::string yes = std::string(cp866("Дд")) + "Ll";
    const std::string no = std::string(cp866("Нн")) + "Yy";
    for (int code = 0; code < 256; ++code) {
        auto c = static_cast<uint8_t>(code);
        EXPECT_EQ(kbd_is_yes(c), yes.find(static_cast<char>(c)) != std::string::npos) << code;
        EXPECT_EQ(kbd_is_no(c), no.find(static_cast<char>(c)) != std::string::npos) << code;
    }
    // The letters an English speaker would try mean nothing here.
    for (uint8_t c : {uint8_t{'N'}, uint8_t{'n'}, uint8_t{'D'}, uint8_t{'d'}}) {
        EXPECT_FALSE(kbd_is_yes(c)) << c;
        EXPECT_FALSE(kbd_is_no(c)) << c;
    }
    EXPECT_TRUE(kbd_is_no('Y'));
    EXPECT_FALSE(kbd_is_yes('Y'));
}

} // namespace
