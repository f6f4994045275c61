// SPDX-License-Identifier: GPL-3.0-or-later
// ktotam-sounds: builds the sound file from the synthesised effects and the spoken names.
//
//   ktotam-sounds NAMES SPEECH_DIR OUT_FILE   effects and the names said in SPEECH_DIR/N.wav
//   ktotam-sounds NAMES - OUT_FILE            effects only (no speech engine at build time)
//
// NAMES is assets/sound/names.txt; speak.sh has said its lines into SPEECH_DIR. Each spoken
// name is cut to where the voice begins and ends and brought to one loudness, so the names
// sound alike whichever was said.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/sound/effects.h"
#include "platform/codepage.h"
#include "sound/bank.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "ktotam-sounds: %s\n", why.c_str());
    std::exit(1);
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

// The samples of a mono 16-bit WAV file at SOUND_RATE, as espeak-ng writes it.
std::vector<int16_t> read_wav(const std::string& path) {
    std::vector<uint8_t> b = read_file(path);
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        fail(path + " is not a WAV file");
    bool format = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = le(b, at + 4, 4);
        // espeak-ng writing to a file leaves the data chunk's size open (0x7FFFFFFF or the
        // like): the data runs to the file's end.
        size_t end = std::min(b.size(), at + 8 + static_cast<size_t>(size));
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && end - at >= 24) {
            if (le(b, at + 8, 2) != 1 || le(b, at + 10, 2) != 1 ||
                le(b, at + 12, 4) != SOUND_RATE || le(b, at + 22, 2) != 16)
                fail(path + " is not mono 16-bit PCM at " + std::to_string(SOUND_RATE) + " Hz");
            format = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (!format) fail(path + ": data before its format");
            std::vector<int16_t> s;
            for (size_t i = at + 8; i + 1 < end; i += 2)
                s.push_back(static_cast<int16_t>(le(b, i, 2)));
            return s;
        }
        at = end + (size & 1);
    }
    fail(path + " holds no samples");
}

// The voice alone: from a little before it begins to a little after it ends, at one peak.
std::vector<int16_t> trimmed(const std::vector<int16_t>& s) {
    const int quiet = 300;
    size_t first = 0, last = s.size();
    while (first < s.size() && std::abs(s[first]) < quiet) ++first;
    while (last > first && std::abs(s[last - 1]) < quiet) --last;
    const size_t margin = SOUND_RATE / 100;
    first = first > margin ? first - margin : 0;
    last = std::min(s.size(), last + margin);
    int peak = 1;
    for (size_t i = first; i < last; ++i) peak = std::max(peak, std::abs(int(s[i])));
    std::vector<int16_t> out;
    for (size_t i = first; i < last; ++i) {
        // A short fade at each end, so the cut makes no click.
        size_t edge = std::min(i - first, last - 1 - i);
        double fade = std::min(1.0, double(edge) / double(margin));
        // The same peak as the loudest effects, so a name is heard above the steps and
        // mixes with the door without clipping.
        out.push_back(static_cast<int16_t>(std::lround(s[i] * 18000.0 / peak * fade)));
    }
    return out;
}

struct Name {
    uint16_t key;
    std::string label;
};

// The keys of the names list, in its order.
std::vector<Name> read_names(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::vector<Name> names;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.rfind("# ", 0) == 0) continue;
        std::string key = line.substr(0, line.find('\t'));
        uint16_t k;
        if (key == "большая") {
            k = SOUND_CAPITAL_RU;
        } else if (key == "capital") {
            k = SOUND_CAPITAL_EN;
        } else {
            uint32_t cp = 0;
            size_t n = utf8_decode(key.data(), key.size(), &cp);
            int code = cp866_from_unicode(cp);
            if (n != key.size() || code < 0) fail("not one character of code page 866: " + key);
            k = static_cast<uint16_t>(code);
        }
        names.push_back({k, key});
    }
    return names;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ktotam-sounds NAMES SPEECH_DIR|- OUT_FILE\n");
        return 2;
    }
    std::vector<SoundClip> clips;
    double effectSeconds = 0, speechSeconds = 0;
    for (SoundKey key : effect_keys()) {
        clips.push_back({key, effect_samples(key)});
        effectSeconds += double(clips.back().samples.size()) / SOUND_RATE;
    }
    std::vector<Name> names = read_names(argv[1]);
    bool speech = std::strcmp(argv[2], "-") != 0;
    if (speech)
        for (size_t i = 0; i < names.size(); ++i) {
            clips.push_back({names[i].key, trimmed(read_wav(std::string(argv[2]) + "/" +
                                                            std::to_string(i) + ".wav"))});
            speechSeconds += double(clips.back().samples.size()) / SOUND_RATE;
        }
    std::vector<uint8_t> bytes = bank_encode(clips);
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) fail(std::string("cannot write ") + argv[3]);
    std::printf("%s: %zu sounds, %.1f s of effects and %.1f s of speech%s, %zu bytes\n", argv[3],
                clips.size(), effectSeconds, speechSeconds,
                speech ? "" : " (none: no speech at build time)", bytes.size());
    return 0;
}
