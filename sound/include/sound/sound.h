// SPDX-License-Identifier: GPL-3.0-or-later
// The game heard: each of the game's moments (a visitor setting off, the knock, the door, a
// capture, a wrong key, the parade, a record, a menu line chosen) tied to its sound, and the
// character at the door said by name. Fed by the game's observer events; the game never calls
// it. With neither effects nor voice chosen it loads nothing and plays nothing.
#pragma once

#include <string>

#include "game/observer.h"

struct SoundChoice {
    bool effects = false; // the effects (--sound)
    bool voice = false;   // the characters said (--voice)
};

// Loads the sound file at `path` for what is chosen. False when the file is missing or
// damaged (`why` says so) or the system has no sound (which it has said itself, `why` left
// empty): the game then plays silently.
bool sound_start(const SoundChoice& choice, const std::string& path, std::string& why);
// Plays what belongs to this moment of the game.
void sound_on_event(const GameEvent& event);
// Stops every sound and forgets the file.
void sound_stop();
