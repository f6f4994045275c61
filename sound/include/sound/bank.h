// SPDX-License-Identifier: GPL-3.0-or-later
// The sound file (ktotam.snd): every effect and every spoken character, as 4-bit IMA ADPCM at
// one sample rate, read into plain 16-bit samples. The asset tool writes it with
// bank_encode; the game reads it with bank_decode, which checks every size and offset and
// never reads past the file, so a damaged file is refused whole, never half played.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file beside the art files.
inline constexpr const char* SOUND_FILE = "ktotam.snd";
// The sample rate of every sound, in the file and when played (mono, 16-bit).
inline constexpr int SOUND_RATE = 22050;

// What a clip is for. The spoken characters are keyed by their code page 866 code (0 to 255);
// the rest lie above.
enum SoundKey : uint16_t {
    SPOKEN_CHARACTER_FIRST = 0x000,
    SPOKEN_CHARACTER_LAST = 0x0FF,
    SOUND_STEPS = 0x100,      // a visitor walking up to the door
    SOUND_KNOCK,              // the knock as the visitor arrives and asks
    SOUND_DOOR,               // the door opening
    SOUND_WELCOME,            // the happy note of a visitor let in
    SOUND_RUN,                // the catcher's run
    SOUND_SACK,               // the sack closing on a visitor taken
    SOUND_WRONG,              // a wrong key
    SOUND_MARCH,              // the parade's march
    SOUND_FANFARE,            // a score that enters the record table
    SOUND_CLICK,              // a menu line chosen
    SOUND_CAPITAL_RU = 0x200, // «большая», said before a Cyrillic capital's name
    SOUND_CAPITAL_EN,         // "capital", said before a Latin capital's name
};

struct SoundClip {
    uint16_t key = 0;
    std::vector<int16_t> samples;
};

// The whole file's bytes for these clips (keys unique).
std::vector<uint8_t> bank_encode(const std::vector<SoundClip>& clips);
// The clips of a file's bytes, or false (and *why set) when the file is not a whole, sound
// bank of this version. Nothing is kept from a refused file.
bool bank_decode(const std::vector<uint8_t>& bytes, std::vector<SoundClip>& clips,
                 std::string* why = nullptr);

// IMA ADPCM of one clip: a 4-byte header (the first sample, the step index) and two samples a
// byte. decode returns false for data shorter than `count` samples need.
std::vector<uint8_t> adpcm_encode(const std::vector<int16_t>& samples);
bool adpcm_decode(const uint8_t* data, size_t size, uint32_t count, std::vector<int16_t>& out);
