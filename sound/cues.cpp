// SPDX-License-Identifier: GPL-3.0-or-later
// Which sound each moment of the game makes, and when.
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "sound/bank.h"
#include "sound/sound.h"
#include "sys/services.h"

static_assert(SOUND_RATE == SYS_SOUND_RATE, "the sound file is made at the rate it plays at");

namespace {

SoundChoice chosen;
std::map<uint16_t, std::vector<int16_t>> clips;

// The knock lasts some 0.46 s: the name is said once it is over.
constexpr uint32_t NAME_AFTER_MS = 550;
// The pause between the word for capital and the letter's name.
constexpr uint32_t WORD_GAP_MS = 40;
// The door opens, then the happy note.
constexpr uint32_t WELCOME_AFTER_MS = 300;
// The catcher runs up, then swings his sack.
constexpr uint32_t SACK_AFTER_MS = 600;

uint32_t length_ms(const std::vector<int16_t>& s) {
    return static_cast<uint32_t>(s.size() * 1000 / SOUND_RATE);
}

// Plays a clip after `delayMs`; returns how long it lasts (0 when the file has none).
uint32_t play(uint16_t key, uint32_t delayMs = 0) {
    auto it = clips.find(key);
    if (it == clips.end() || it->second.empty()) return 0;
    sys_sound_play(it->second.data(), static_cast<uint32_t>(it->second.size()), delayMs);
    return length_ms(it->second);
}

// The code page 866 small letter of a capital, with the word said before it; a character
// that is no capital is said as it is.
struct Said {
    uint8_t name;
    uint16_t word; // 0: none
};

Said said(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return {static_cast<uint8_t>(c + 32), SOUND_CAPITAL_EN};
    if (c >= 0x80 && c <= 0x8F) return {static_cast<uint8_t>(c + 0x20), SOUND_CAPITAL_RU};
    if (c >= 0x90 && c <= 0x9F) return {static_cast<uint8_t>(c + 0x50), SOUND_CAPITAL_RU};
    return {c, 0};
}

void say(uint8_t character, uint32_t delayMs) {
    Said s = said(character);
    if (s.word != 0) {
        uint32_t word = play(s.word, delayMs);
        if (word > 0) delayMs += word + WORD_GAP_MS;
    }
    play(s.name, delayMs);
}

} // namespace

bool sound_start(const SoundChoice& choice, const std::string& path, std::string& why) {
    sound_stop();
    if (!choice.effects && !choice.voice) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read the sound file " + path;
        return false;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<SoundClip> read;
    std::string damage;
    if (!bank_decode(bytes, read, &damage)) {
        why = path + ": " + damage;
        return false;
    }
    // A system without sound says why itself.
    if (!sys_sound_open()) return false;
    for (SoundClip& clip : read) {
        bool spoken = clip.key <= SPOKEN_CHARACTER_LAST || clip.key >= SOUND_CAPITAL_RU;
        if (spoken ? choice.voice : choice.effects) clips[clip.key] = std::move(clip.samples);
    }
    chosen = choice;
    return true;
}

void sound_on_event(const GameEvent& e) {
    if (clips.empty()) return;
    switch (e.kind) {
    case GameEventKind::WALK:
        play(SOUND_STEPS);
        break;
    case GameEventKind::SHOWN:
        // The steps end at the door, and the knock comes as the picture shows it.
        sys_sound_stop();
        play(SOUND_KNOCK);
        if (chosen.voice) say(e.character, chosen.effects ? NAME_AFTER_MS : 0);
        break;
    case GameEventKind::KEY:
        if (e.character != e.target && !is_command_key(e.character)) play(SOUND_WRONG);
        break;
    case GameEventKind::LET_IN:
        play(SOUND_DOOR);
        play(SOUND_WELCOME, WELCOME_AFTER_MS);
        break;
    case GameEventKind::TAKEN:
        play(SOUND_RUN);
        play(SOUND_SACK, SACK_AFTER_MS);
        break;
    case GameEventKind::END:
        sys_sound_stop();
        if (e.ended == GameEnd::WON) play(SOUND_MARCH);
        break;
    case GameEventKind::RECORD:
        if (e.record) play(SOUND_FANFARE);
        break;
    case GameEventKind::MENU:
        play(SOUND_CLICK);
        break;
    case GameEventKind::AT_DOOR:
        break;
    case GameEventKind::START:
    case GameEventKind::QUIT:
        sys_sound_stop();
        break;
    case GameEventKind::TITLE_PAGE:
        break;
    }
}

void sound_stop() {
    if (!clips.empty()) sys_sound_stop();
    clips.clear();
    chosen = {};
}
