// SPDX-License-Identifier: GPL-3.0-or-later
// The sound file: its coding keeps a sound close to what was made, a damaged file is refused
// whole, and the built file holds every effect and, where the build could say them, the name
// of every character a visitor can bring.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/state.h"
#include "sound/bank.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Makes pure tones that start at 0, the known sounds of these tests. They go through the coder
// alone and through whole bank files, and snr then tells how much survived. The damage cases spoil
// a good two-clip file made of such tones, while the last test reads the file the build made.
std::vector<int16_t> sine(double frequency, double amplitude, size_t count) {
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = static_cast<int16_t>(
            std::lround(amplitude * std::sin(2 * 3.14159265358979 * frequency *
                                             static_cast<double>(i) / SOUND_RATE)));
    return s;
}

// Signal to noise of a coded sound against what was coded, in decibels.
double snr(const std::vector<int16_t>& made, const std::vector<int16_t>& heard) {
    // Kept in double, as the squares of three loud samples would already overflow an int.
    double signal = 0, noise = 0;
    for (size_t i = 0; i < made.size(); ++i) {
        signal += double(made[i]) * made[i];
        noise += (double(made[i]) - heard[i]) * (double(made[i]) - heard[i]);
    }
    // Noise below 1 counts as 1, so an exact copy does not divide by zero. The tests' limit of 20
    // dB means a signal with 100 times the energy of the noise. Silence gives log10(0), minus
    // infinity.
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST(SoundBank, CodingKeepsTheSoundAndItsLength) {
    struct Case {
        double frequency, amplitude;
        size_t count;
    };
    // Odd and even lengths, a single sample, loud and soft, low and high.
    for (Case c : {Case{440, 20000, 22050}, Case{3000, 8000, 1001}, Case{100, 32000, 2},
                   Case{1000, 500, 1}}) {
        std::vector<int16_t> made = sine(c.frequency, c.amplitude, c.count), heard;
        Bytes coded = adpcm_encode(made);
        // The first sample fits in the 4-byte head and each later one takes half a byte, rounded
        // up: 1001 samples give 4 + 500 = 504 bytes, a single one 4.
        EXPECT_EQ(coded.size(), 4 + c.count / 2) << c.count;
        ASSERT_TRUE(
            adpcm_decode(coded.data(), coded.size(), static_cast<uint32_t>(c.count), heard));
        ASSERT_EQ(heard.size(), made.size());
        EXPECT_EQ(heard[0], made[0]);
        // The single sample is 0, so its ratio would be minus infinity, and two samples are too
        // few to judge.
        if (c.count > 100) {
            EXPECT_GT(snr(made, heard), 20) << c.frequency << " Hz";
        }
    }
}

TEST(SoundBank, AFileReadsBackAsItWasWritten) {
    std::vector<SoundClip> clips = {
        {SOUND_KNOCK, sine(200, 9000, 5000)}, {0xA0, sine(600, 12000, 777)}, {SOUND_CLICK, {}}};
    std::vector<SoundClip> read;
    std::string why;
    ASSERT_TRUE(bank_decode(bank_encode(clips), read, &why)) << why;
    ASSERT_EQ(read.size(), clips.size());
    for (size_t i = 0; i < clips.size(); ++i) {
        EXPECT_EQ(read[i].key, clips[i].key);
        ASSERT_EQ(read[i].samples.size(), clips[i].samples.size());
        if (!clips[i].samples.empty()) {
            EXPECT_GT(snr(clips[i].samples, read[i].samples), 20);
        }
    }
}

struct Damage {
    const char* what;
    void (*change)(Bytes&);
};

TEST(SoundBank, ADamagedFileIsRefusedWhole) {
    // The offsets below rest on this layout: version at 5, rate at 6, clip count at 8, then from
    // 10 two entries of 12 bytes, with the key at 0, the length at 4 and the size at 8. The first
    // clip's data starts at 10 + 24 = 34. Its 100 samples take 54 bytes, so flipping the size's
    // low bit gives 55.
    const Bytes good =
        bank_encode({{SOUND_KNOCK, sine(200, 9000, 100)}, {SOUND_DOOR, sine(300, 9000, 51)}});
    const Damage cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"another file's start", [](Bytes& b) { b[0] = 'P'; }},
        {"another version", [](Bytes& b) { b[5] = 2; }},
        {"another sample rate", [](Bytes& b) { b[6] ^= 1; }},
        {"cut in the entries", [](Bytes& b) { b.resize(20); }},
        {"cut in the data", [](Bytes& b) { b.pop_back(); }},
        {"a byte too many", [](Bytes& b) { b.push_back(0); }},
        {"more clips than entries", [](Bytes& b) { b[8] = 3; }},
        {"a clip's size not its length's", [](Bytes& b) { b[10 + 8] ^= 1; }},
        {"a clip ten hours long", [](Bytes& b) { b[10 + 7] = 0x30; }},
        {"a key twice", [](Bytes& b) { b[22] = b[10], b[23] = b[11]; }},
        {"a step index out of the table", [](Bytes& b) { b[10 + 24 + 2] = 200; }},
    };
    for (const Damage& d : cases) {
        Bytes bytes = good;
        d.change(bytes);
        // Starts with a clip in it, so that an empty result proves the refusal cleared it.
        std::vector<SoundClip> clips = {{1, {1}}};
        std::string why;
        EXPECT_FALSE(bank_decode(bytes, clips, &why)) << d.what;
        EXPECT_TRUE(clips.empty()) << d.what;
        EXPECT_FALSE(why.empty()) << d.what;
    }
}

TEST(SoundBank, TheBuiltFileHoldsEveryEffectAndEveryCharactersName) {
    std::ifstream in(std::string(KTOTAM_DATA_DIR) + "/" + SOUND_FILE, std::ios::binary);
    ASSERT_TRUE(in) << "the build makes " << SOUND_FILE;
    Bytes bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<SoundClip> clips;
    std::string why;
    ASSERT_TRUE(bank_decode(bytes, clips, &why)) << why;
    EXPECT_LT(bytes.size(), 1u << 20) << "the sound file is meant to stay under 1 MB";
    auto find = [&](uint16_t key) -> const SoundClip* {
        for (const SoundClip& c : clips)
            if (c.key == key) return &c;
        return nullptr;
    };
    for (uint16_t key = SOUND_STEPS; key <= SOUND_CLICK; ++key) {
        const SoundClip* clip = find(key);
        ASSERT_NE(clip, nullptr) << "effect " << key;
        // More than 5 ms, so an entry with next to no sound in it fails.
        EXPECT_GT(clip->samples.size(), size_t{SOUND_RATE / 200}) << "effect " << key;
    }
    // This one clip stands for all spoken names; without it the test ends as skipped, the effects
    // already checked.
    if (!find(SOUND_CAPITAL_RU)) GTEST_SKIP() << "built without espeak-ng: no spoken names";
    EXPECT_NE(find(SOUND_CAPITAL_EN), nullptr);
    // The small letters and the symbols are said by their own names; a capital as the word
    // for capital and its small letter's name.
    for (uint16_t mode = 1; mode <= 5; ++mode)
        for (int i = 0; i < char_set_length(mode); ++i) {
            // Unsigned, as codes from 0x80 up would be negative in a signed char and miss the
            // ranges below.
            uint8_t c = static_cast<uint8_t>(charSets[mode - 1][static_cast<size_t>(i)]);
            uint8_t small = c;
            if (c >= 'A' && c <= 'Z') small = static_cast<uint8_t>(c + 32);
            if (c >= 0x80 && c <= 0x8F) small = static_cast<uint8_t>(c + 0x20);
            // Code page 866 splits the small Russian letters: 0x80 goes to 0xA0, but 0x90 goes to
            // 0xE0, past the box-drawing characters.
            if (c >= 0x90 && c <= 0x9F) small = static_cast<uint8_t>(c + 0x50);
            const SoundClip* clip = find(small);
            ASSERT_NE(clip, nullptr) << "mode " << mode << ": no name for code " << int(c);
            EXPECT_GT(clip->samples.size(), size_t{SOUND_RATE / 12}) << "code " << int(c);
        }
}

} // namespace
