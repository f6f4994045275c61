// SPDX-License-Identifier: GPL-3.0-or-later
// The helpers wired to the game.
#include "app/hints_wiring.h"

#include "game/game.h"
#include "game/observer.h"
#include "hints/strip.h"
#include "platform/platform.h"

namespace {

// Who listened to the game before the helpers did (the journal, the sound).
GameObserver before = nullptr;
StripState state;

void see(const GameEvent& event) {
    if (before) before(event);
    strip_on_event(state, event);
    draw_strip(state, platform_strip());
}

} // namespace

void keep_hints(const Options& options) {
    if (options.hints == HintsChoice::Off) return;
    state = StripState{};
    state.keyboard = options.hints == HintsChoice::Mistakes ? StripKeyboard::AFTER_MISTAKE
                                                            : StripKeyboard::ALWAYS;
    draw_strip(state, platform_strip());
    platform_show_strip(true);
    set_wrong_answer_ink(WRONG_ANSWER_INK);
    before = game_observer();
    set_game_observer(see);
}
