// SPDX-License-Identifier: GPL-3.0-or-later
// The game's one onlooker.
#include "game/observer.h"

namespace {

GameObserver listener = nullptr;

} // namespace

void set_game_observer(GameObserver observer) {
    listener = observer;
}

void observe(const GameEvent& event) {
    if (listener) listener(event);
}

GameObserver game_observer() {
    return listener;
}
