// SPDX-License-Identifier: GPL-3.0-or-later
// The sound file's layout and its 4-bit IMA ADPCM coding.
//
// The file: "KTSND", a version byte (1), the sample rate and the clip count (16-bit, little
// endian); then a 12-byte entry a clip (its key, two zero bytes, its sample count and the size
// of its data, 32-bit); then the clips' data, one after another in the entries' order. The
// sizes must add up to the file's size exactly.
#include "sound/bank.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

namespace {

constexpr uint8_t MAGIC[] = {'K', 'T', 'S', 'N', 'D'};
constexpr uint8_t VERSION = 1;
constexpr size_t HEADER = 10, ENTRY = 12;
// Bounds that keep a damaged file from asking for much memory: no clip of the game is
// longer than a minute, and the file holds a few hundred.
constexpr uint32_t MOST_CLIPS = 1024;
constexpr uint32_t LONGEST_CLIP = SOUND_RATE * 60;

constexpr std::array<int16_t, 89> STEPS = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr std::array<int8_t, 8> INDEX_STEP = {-1, -1, -1, -1, 2, 4, 6, 8};

// The decoder's state, which the encoder follows so that both round alike.
struct Adpcm {
    int predictor = 0;
    int index = 0;

    int16_t decode(uint8_t nibble) {
        int step = STEPS[static_cast<size_t>(index)];
        int diff = step >> 3;
        if (nibble & 4) diff += step;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 1) diff += step >> 2;
        predictor = std::clamp(predictor + ((nibble & 8) ? -diff : diff), -32768, 32767);
        index = std::clamp(index + INDEX_STEP[nibble & 7], 0, 88);
        return static_cast<int16_t>(predictor);
    }

    uint8_t encode(int16_t sample) {
        int step = STEPS[static_cast<size_t>(index)];
        int diff = sample - predictor;
        uint8_t nibble = 0;
        if (diff < 0) nibble = 8, diff = -diff;
        if (diff >= step) nibble |= 4, diff -= step;
        if (diff >= step >> 1) nibble |= 2, diff -= step >> 1;
        if (diff >= step >> 2) nibble |= 1;
        decode(nibble);
        return nibble;
    }
};

size_t adpcm_size(uint32_t count) {
    return count == 0 ? 0 : 4 + count / 2;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

uint32_t get16(const uint8_t* p) {
    return p[0] | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t get32(const uint8_t* p) {
    return get16(p) | get16(p + 2) << 16;
}

bool refuse(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

} // namespace

std::vector<uint8_t> adpcm_encode(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    if (samples.empty()) return out;
    // The step size to start from: the one that follows the clip's opening best, so a loud
    // or quick start is not lost while the coder finds its way.
    int bestIndex = 0;
    long bestError = -1;
    for (int index = 0; index <= 88; ++index) {
        Adpcm trial{samples[0], index};
        long error = 0;
        for (size_t i = 1; i < std::min<size_t>(samples.size(), 256); ++i) {
            trial.encode(samples[i]);
            error += std::abs(trial.predictor - samples[i]);
        }
        if (bestError < 0 || error < bestError) bestError = error, bestIndex = index;
    }
    Adpcm state{samples[0], bestIndex};
    put16(out, static_cast<uint16_t>(samples[0]));
    out.push_back(static_cast<uint8_t>(bestIndex));
    out.push_back(0);
    // The samples after the first, two a byte, the earlier one in the low nibble.
    for (size_t i = 1; i < samples.size(); i += 2) {
        uint8_t low = state.encode(samples[i]);
        uint8_t high = i + 1 < samples.size() ? state.encode(samples[i + 1]) : 0;
        out.push_back(static_cast<uint8_t>(low | high << 4));
    }
    return out;
}

bool adpcm_decode(const uint8_t* data, size_t size, uint32_t count, std::vector<int16_t>& out) {
    out.clear();
    if (count == 0) return true;
    if (size < adpcm_size(count) || data[2] > 88) return false;
    Adpcm state;
    state.predictor = static_cast<int16_t>(get16(data));
    state.index = data[2];
    out.reserve(count);
    out.push_back(static_cast<int16_t>(state.predictor));
    for (uint32_t i = 1; i < count; ++i) {
        uint8_t byte = data[4 + (i - 1) / 2];
        out.push_back(state.decode((i % 2 == 1) ? byte & 0x0F : byte >> 4));
    }
    return true;
}

std::vector<uint8_t> bank_encode(const std::vector<SoundClip>& clips) {
    std::vector<uint8_t> out(MAGIC, MAGIC + sizeof MAGIC);
    out.push_back(VERSION);
    put16(out, SOUND_RATE);
    put16(out, static_cast<uint32_t>(clips.size()));
    std::vector<std::vector<uint8_t>> coded;
    for (const SoundClip& clip : clips) {
        coded.push_back(adpcm_encode(clip.samples));
        put16(out, clip.key);
        put16(out, 0);
        put32(out, static_cast<uint32_t>(clip.samples.size()));
        put32(out, static_cast<uint32_t>(coded.back().size()));
    }
    for (const auto& data : coded) out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool bank_decode(const std::vector<uint8_t>& bytes, std::vector<SoundClip>& clips,
                 std::string* why) {
    clips.clear();
    if (bytes.size() < HEADER || !std::equal(MAGIC, MAGIC + sizeof MAGIC, bytes.begin()))
        return refuse(why, "not a sound file");
    if (bytes[5] != VERSION) return refuse(why, "a sound file of another version");
    if (get16(&bytes[6]) != SOUND_RATE) return refuse(why, "a sound file of another sample rate");
    uint32_t count = get16(&bytes[8]);
    if (count > MOST_CLIPS || bytes.size() < HEADER + size_t{count} * ENTRY)
        return refuse(why, "the sound file is cut short");
    size_t at = HEADER + size_t{count} * ENTRY;
    std::set<uint16_t> keys;
    std::vector<SoundClip> read(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = &bytes[HEADER + size_t{i} * ENTRY];
        uint32_t samples = get32(entry + 4), size = get32(entry + 8);
        read[i].key = static_cast<uint16_t>(get16(entry));
        if (!keys.insert(read[i].key).second) return refuse(why, "a sound is in the file twice");
        if (samples > LONGEST_CLIP || size != adpcm_size(samples))
            return refuse(why, "a sound's size does not match its length");
        if (bytes.size() - at < size) return refuse(why, "the sound file is cut short");
        if (!adpcm_decode(bytes.data() + at, size, samples, read[i].samples))
            return refuse(why, "a sound's data is damaged");
        at += size;
    }
    if (at != bytes.size()) return refuse(why, "the sound file has bytes after its sounds");
    clips = std::move(read);
    return true;
}
