// SPDX-License-Identifier: GPL-3.0-or-later
// What the game tells an onlooker about a game as it is played: a visitor at the door, a key
// read, a visitor let in or taken, how the game ended; and before the games, which title page
// is up. The game runs the same whether anyone listens or not; nothing here feeds back into it.
#pragma once

#include <cstdint>

#include "sys/keyboard.h"

enum class GameEventKind : uint8_t {
    START,      // a game began in `mode`
    AT_DOOR,    // the visitor carrying `character` reached the door and can be let in
    KEY,        // the game read the key `character` while the visitor carried `target`
    LET_IN,     // the visitor at the door was let in
    TAKEN,      // the visitor at the door was taken away
    END,        // the game ended (`ended`), with its counts and score
    RECORD,     // the results are over: `record` tells whether the score entered the record file
    QUIT,       // the quit dialog ended the program, with the counts of the game, if one was on
    WALK,       // a new visitor, carrying `character`, set off toward the door
    SHOWN,      // the picture just shown has the visitor carrying `character` at the door;
                // AT_DOOR follows at the end of the frame, once the visitor can be let in
    MENU,       // a line of a menu was chosen
    TITLE_PAGE, // the title page `page` (0 to 4, the art's titlePages) was put up
};

enum class GameEnd : uint8_t { WON, BACKSPACE, QUIT };

struct GameEvent {
    GameEventKind kind;
    int32_t tick = 0; // the game's tick clock when it happened
    uint16_t mode = 0;
    uint8_t character = 0;
    uint8_t target = 0;
    GameEnd ended = GameEnd::WON;
    int16_t caught = 0; // icons in the top row
    int16_t missed = 0;
    int16_t wrong = 0; // the game's own count of frames ended with a wrong key
    int16_t score = 0;
    bool record = false;
    uint8_t page = 0;
};

// A key of the game's own (Esc asks to quit, Backspace ends the game, 0 is no key): never an
// answer to a visitor, so never a wrong one.
inline bool is_command_key(uint8_t c) {
    return c == 0 || c == KEY_ESC || c == KEY_BACKSPACE;
}

// The one listener, or null (the default): a plain function, called at once.
using GameObserver = void (*)(const GameEvent&);
void set_game_observer(GameObserver observer);
GameObserver game_observer();
void observe(const GameEvent& event);
