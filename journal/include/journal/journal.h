// SPDX-License-Identifier: GPL-3.0-or-later
// The practice journal: it listens to the game and appends one line of JSON for every game
// played to ktotam-journal.jsonl, beside the record file.
#pragma once

#include <string>

#include "game/observer.h"

// Starts keeping the journal: every game played from now on is appended to path when it ends
// (an empty path: the journal file beside the record file). A game still waiting for its
// results when the program ends is written then.
void journal_start(const std::string& path = "");
// Stops listening; nothing more is written.
void journal_stop();
// Marks the games played from now on as practice games (the characters weighted toward the
// player's hardest).
void journal_mark_practice(bool practice);
// The games played from now on are this player's (a name player_name_ok takes; "" for none).
void journal_set_player(const std::string& name);
const std::string& journal_player();
// Practice games from now on: the characters of each mode weighted by the journal at path
// (practice_weights), and the games marked.
void journal_practice(const std::string& path);
// Practice games, or ordinary ones, from the next game on, however it starts (the page's check
// box): the journal is read for the weights when that game starts.
void journal_want_practice(bool on);
// Lesson games from the next game on (or no more): visitors bring only the characters the
// mode's lessons have opened, as the journal says the player stands (journal/lessons.h), and
// the next character joins as soon as the player has earned it; the title names the lesson,
// and each game's line its set.
void journal_lessons(bool on);
// The journal file beside the record file, where sys_record_path keeps that; "" where the
// record file has no place either.
std::string journal_default_path();
// The journal file in the folder of the record file at path record (as sys_record_path gives
// it, in the system's own form).
std::string journal_beside(const std::string& record);
// What the observer does with one event of the game (installed by journal_start).
void journal_observe(const GameEvent& event);
