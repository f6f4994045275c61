// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound effects, synthesised from a few numbers each: footsteps, the knock, the
// door, the happy note of a guest let in, the catcher's run and his sack, a wrong key, the
// parade's march, the record's fanfare and the menu's click. The tunes are plucked strings
// (Karplus-Strong), as a balalaika sounds, to suit the game's folk look. Everything is plain
// arithmetic on a seeded noise source, so every build makes the same samples.
#include "assets/sound/effects.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double RATE = SOUND_RATE;
constexpr double PI = 3.14159265358979323846;
// One frame of the game: three ticks of the 18.2 Hz clock.
constexpr double FRAME_S = 3 / 18.2065;

// A reproducible noise source (a linear congruential generator), -1 to 1.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / double(1 << 23) - 1.0;
    }
};

// A clip being made, in floating point, mixed at any place.
struct Track {
    std::vector<double> s;
    void add(double atS, const std::vector<double>& part, double gain = 1.0) {
        size_t at = static_cast<size_t>(atS * RATE);
        if (s.size() < at + part.size()) s.resize(at + part.size(), 0.0);
        for (size_t i = 0; i < part.size(); ++i) s[at + i] += part[i] * gain;
    }
};

size_t samples_of(double seconds) {
    return static_cast<size_t>(seconds * RATE);
}

// A sine falling from f0 to f1 over the clip, with an exponential decay (time constant tau).
std::vector<double> tone(double f0, double f1, double seconds, double tau) {
    std::vector<double> out(samples_of(seconds));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / RATE;
        double f = f0 + (f1 - f0) * t / seconds;
        phase += 2 * PI * f / RATE;
        out[i] = std::sin(phase) * std::exp(-t / tau);
    }
    return out;
}

// Noise through a one-pole low-pass (cutoff in Hz), decaying with time constant tau.
std::vector<double> thud(uint32_t seed, double cutoff, double seconds, double tau) {
    Noise noise(seed);
    std::vector<double> out(samples_of(seconds));
    double a = 1 - std::exp(-2 * PI * cutoff / RATE), y = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        y += a * (noise.next() - y);
        out[i] = y * std::exp(-double(i) / RATE / tau);
    }
    return out;
}

// A plucked string (Karplus-Strong): a delay line of one period filled with noise, averaged
// on each pass, so it rings and softens as a plucked string does.
std::vector<double> pluck(uint32_t seed, double frequency, double seconds, double damping) {
    Noise noise(seed);
    size_t period = std::max<size_t>(2, static_cast<size_t>(RATE / frequency + 0.5));
    std::vector<double> line(period);
    for (double& v : line) v = noise.next();
    std::vector<double> out(samples_of(seconds));
    for (size_t i = 0; i < out.size(); ++i) {
        size_t k = i % period;
        out[i] = line[k];
        line[k] = damping * 0.5 * (line[k] + line[(k + 1) % period]);
    }
    return out;
}

double note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A soft footstep: a muffled thump.
std::vector<double> step(uint32_t seed, double weight) {
    Track t;
    t.add(0, thud(seed, 500, 0.08, 0.018), 0.9 * weight);
    t.add(0, tone(110, 70, 0.06, 0.02), 0.5 * weight);
    return t.s;
}

// A tune of plucked notes: (semitones from A4, beats), 99 for a rest.
struct Note {
    int pitch;
    double beats;
};

void play_tune(Track& t, double atS, double beatS, const std::vector<Note>& notes, double gain,
               uint32_t seed) {
    double at = atS;
    for (const Note& n : notes) {
        if (n.pitch != 99)
            t.add(at, pluck(seed++, note(n.pitch), std::max(0.25, n.beats * beatS * 1.6), 0.996),
                  gain);
        at += n.beats * beatS;
    }
}

std::vector<double> effect(SoundKey key) {
    Track t;
    switch (key) {
    case SOUND_STEPS:
        // A step a frame for the 26 frames of the walk up to the door, left and right feet a
        // little apart in weight.
        for (int i = 0; i < 26; ++i) t.add(i * FRAME_S, step(100 + i, i % 2 ? 0.8 : 1.0), 0.35);
        break;
    case SOUND_KNOCK:
        // Three raps on a wooden door: a hollow tone and the click of the knuckles.
        for (int i = 0; i < 3; ++i) {
            t.add(i * 0.17, tone(190, 170, 0.12, 0.03), 0.45);
            t.add(i * 0.17, tone(420, 380, 0.05, 0.01), 0.2);
            t.add(i * 0.17, thud(200 + i, 3000, 0.02, 0.004), 0.3);
        }
        break;
    case SOUND_DOOR: {
        // The hinge's creak rising, then the door against its stop.
        std::vector<double> creak(samples_of(0.45));
        double phase = 0;
        for (size_t i = 0; i < creak.size(); ++i) {
            double u = double(i) / double(creak.size());
            phase += 2 * PI * (260 + 240 * u + 25 * std::sin(2 * PI * 31 * i / RATE)) / RATE;
            creak[i] = (std::sin(phase) + 0.4 * std::sin(3 * phase)) * std::sin(PI * u) * 0.5;
        }
        t.add(0, creak, 0.5);
        t.add(0.45, step(300, 1.0), 0.4);
        break;
    }
    case SOUND_WELCOME:
        // A bright rising arpeggio: D, F sharp, A, D.
        play_tune(t, 0, 0.09, {{5, 1}, {9, 1}, {12, 1}, {17, 3}}, 0.45, 400);
        break;
    case SOUND_RUN:
        // The catcher's heavy quick steps.
        for (int i = 0; i < 8; ++i) t.add(i * 0.085, step(500 + i, 1.3), 0.45);
        break;
    case SOUND_SACK: {
        // The sack swung down: a whoosh falling in pitch, then its thump.
        Noise noise(600);
        std::vector<double> whoosh(samples_of(0.3));
        double y = 0;
        for (size_t i = 0; i < whoosh.size(); ++i) {
            double u = double(i) / double(whoosh.size());
            double a = 1 - std::exp(-2 * PI * (2500 - 2200 * u) / RATE);
            y += a * (noise.next() - y);
            whoosh[i] = y * std::sin(PI * u);
        }
        t.add(0, whoosh, 0.6);
        t.add(0.28, thud(601, 300, 0.15, 0.04), 1.0);
        break;
    }
    case SOUND_WRONG:
        // A soft, low "bup" that tells without scolding.
        t.add(0, tone(196, 147, 0.16, 0.07), 0.35);
        break;
    case SOUND_MARCH: {
        // A march in D major, two beats a bar at a walking pace: the tune plucked above, the
        // bass's "oom-pah" below, a soft drum on the beat.
        const double beat = 0.3;
        std::vector<Note> tune = {{5, 1},  {9, 1},  {12, 1}, {9, 1},  {5, 1},  {9, 1},  {12, 2},
                                  {14, 1}, {12, 1}, {10, 1}, {9, 1},  {7, 1},  {7, 1},  {5, 2},
                                  {9, 1},  {12, 1}, {17, 1}, {16, 1}, {14, 1}, {12, 1}, {9, 2},
                                  {10, 1}, {7, 1},  {9, 1},  {4, 1},  {5, 2},  {99, 2}};
        play_tune(t, 0, beat, tune, 0.4, 700);
        std::vector<Note> bass;
        for (int bar = 0; bar < 14; ++bar) {
            int root = (bar % 4 == 3) ? -14 : -19; // A below, else D
            bass.push_back({root, 1});
            bass.push_back({root + 7, 1});
        }
        play_tune(t, 0, beat, bass, 0.3, 800);
        for (int b = 0; b < 28; b += 2) t.add(b * beat, thud(900 + b, 800, 0.1, 0.03), 0.35);
        break;
    }
    case SOUND_FANFARE:
        // A fanfare: the rising triad twice, then the octave held.
        play_tune(t, 0, 0.12, {{5, 1}, {9, 1}, {12, 1}, {99, 1}, {5, 1}, {9, 1}, {12, 1}, {17, 6}},
                  0.45, 1000);
        play_tune(t, 0.84, 0.12, {{12, 6}}, 0.3, 1100);
        break;
    case SOUND_CLICK:
        t.add(0, thud(1200, 6000, 0.012, 0.003), 0.6);
        t.add(0, tone(1800, 1600, 0.015, 0.004), 0.2);
        break;
    default:
        break;
    }
    return t.s;
}

} // namespace

const std::vector<SoundKey>& effect_keys() {
    static const std::vector<SoundKey> keys = {
        SOUND_STEPS, SOUND_KNOCK, SOUND_DOOR,  SOUND_WELCOME, SOUND_RUN,
        SOUND_SACK,  SOUND_WRONG, SOUND_MARCH, SOUND_FANFARE, SOUND_CLICK};
    return keys;
}

std::vector<int16_t> effect_samples(SoundKey key) {
    std::vector<double> s = effect(key);
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        // Full scale is 20000 of 32767: several sounds at once (a knock, a name, the door)
        // add up without clipping.
        out[i] = static_cast<int16_t>(std::lround(std::clamp(s[i], -1.0, 1.0) * 20000));
    return out;
}
