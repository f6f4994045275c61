// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer: sounds start where they are asked to, add up, bend softly under full scale
// instead of clipping or wrapping, and a ninth sound takes the oldest one's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/shared/mixer.h"

namespace {

class Mixer : public ::testing::Test {
  protected:
    void SetUp() override { mixer_stop(); }
    void TearDown() override { mixer_stop(); }
    static std::vector<int16_t> mix(uint32_t frames) {
        std::vector<int16_t> out(frames, 12345);
        mixer_mix(out.data(), frames);
        return out;
    }
};

TEST_F(Mixer, SoundsStartAfterTheirDelayAndAddUp) {
    const int16_t a[] = {100, 200, 300};
    const int16_t b[] = {10, 20};
    mixer_play(a, 3, 0);
    mixer_play(b, 2, 2);
    EXPECT_EQ(mix(6), (std::vector<int16_t>{100, 200, 310, 20, 0, 0}));
    EXPECT_FALSE(mixer_busy());
}

TEST_F(Mixer, AStreamMixedInPiecesIsTheStreamMixedAtOnce) {
    std::vector<int16_t> a(1000), b(700);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<int16_t>(i * 7 % 2001 - 1000);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<int16_t>(i * 13 % 501 - 250);
    mixer_play(a.data(), 1000, 5);
    mixer_play(b.data(), 700, 300);
    std::vector<int16_t> whole = mix(1400);
    mixer_play(a.data(), 1000, 5);
    mixer_play(b.data(), 700, 300);
    std::vector<int16_t> pieces;
    for (uint32_t n : {1u, 4u, 295u, 333u, 767u}) {
        std::vector<int16_t> part = mix(n);
        pieces.insert(pieces.end(), part.begin(), part.end());
    }
    EXPECT_EQ(pieces, whole);
}

// Sums of up to eight sounds at full scale: what stays under the knee is heard as made; above
// it every sum is bent under full scale, louder sums stay louder (no flat top, no wrap), the
// two signs alike, and the bend starts without a step.
TEST_F(Mixer, LoudSumsBendUnderFullScaleInsteadOfClippingOrWrapping) {
    struct Case {
        std::vector<int16_t> parts;
        bool asMade;
    };
    const Case cases[] = {
        {{24576}, true},
        {{-24576}, true},
        {{12000, 12576}, true},
        {{32767}, false},
        {{-32768}, false},
        {{24600}, false},
        {{20000, 20000}, false},
        {{32767, 32767, 32767}, false},
        {{32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767}, false},
        {{-32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768}, false},
    };
    for (const Case& c : cases) {
        mixer_stop();
        int32_t sum = 0;
        for (const int16_t& p : c.parts) {
            mixer_play(&p, 1, 0);
            sum += p;
        }
        const int16_t got = mix(1)[0];
        SCOPED_TRACE(sum);
        if (c.asMade) {
            EXPECT_EQ(got, sum);
            continue;
        }
        EXPECT_EQ(got > 0, sum > 0);
        EXPECT_GT(std::abs(got), 24576);
        EXPECT_LT(std::abs(got), 32767);
        EXPECT_LT(std::abs(got), std::abs(sum));
    }
    // Louder is louder all the way up, and the first step past the knee is a small one.
    int16_t last = 24000 - 97;
    for (int32_t sum = 24000; sum <= 8 * 32767; sum += 97) {
        mixer_stop();
        std::vector<int16_t> parts;
        for (int32_t left = sum; left > 0; left -= 32767)
            parts.push_back(static_cast<int16_t>(std::min(left, 32767)));
        for (const int16_t& p : parts) mixer_play(&p, 1, 0);
        const int16_t got = mix(1)[0];
        ASSERT_GE(got, last) << sum;
        ASSERT_LE(got - last, 97) << sum;
        last = got;
    }
    EXPECT_GT(last, 32000);
}

TEST_F(Mixer, ANinthSoundTakesTheOldestOnesPlace) {
    std::vector<std::vector<int16_t>> sounds;
    for (int i = 0; i <= MIXER_VOICES; ++i)
        sounds.push_back(std::vector<int16_t>(4, int16_t(1 << i)));
    for (auto& s : sounds) mixer_play(s.data(), 4, 0);
    // Every sound but the first: 2 + 4 + ... + 256.
    EXPECT_EQ(mix(1)[0], (1 << (MIXER_VOICES + 1)) - 2);
}

TEST_F(Mixer, StopSilencesEverySoundAndNothingIsPlayedFromNull) {
    const int16_t a[] = {5, 5, 5};
    mixer_play(a, 3, 0);
    mixer_play(nullptr, 10, 0);
    mixer_play(a, 0, 0);
    EXPECT_TRUE(mixer_busy());
    mixer_stop();
    EXPECT_FALSE(mixer_busy());
    EXPECT_EQ(mix(3), (std::vector<int16_t>{0, 0, 0}));
}

} // namespace
