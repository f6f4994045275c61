// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds wired to the game.
#include "app/sound_wiring.h"

#include <cstdio>
#include <string>

#include "game/observer.h"
#include "sound/bank.h"
#include "sound/sound.h"
#include "sys/services.h"

namespace {

// Who listened to the game before the sound did (the journal, where one is kept).
GameObserver before = nullptr;

void hear(const GameEvent& event) {
    if (before) before(event);
    sound_on_event(event);
}

} // namespace

void keep_sound(const Options& options) {
    if (!options.sound && !options.voice) return;
    char path[4096];
    sys_data_path(SOUND_FILE, path, sizeof path);
    std::string why;
    if (!sound_start({.effects = options.sound, .voice = options.voice}, path, why)) {
        // A system without sound has said so itself.
        if (!why.empty()) std::fprintf(stderr, "ktotam: no sound: %s\n", why.c_str());
        return;
    }
    before = game_observer();
    set_game_observer(hear);
}
