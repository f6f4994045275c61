// SPDX-License-Identifier: GPL-3.0-or-later
// Lessons: a mode's keyboard opened a character at a time. Visitors bring only the characters
// in play, the opening set (the home row) first; the next one joins when the player has let in
// LESSON_LET_IN of the last LESSON_WINDOW visitors of the set, with their median reaction under
// LESSON_REACTION_MS. Where a player stands is read from the journal: its newest lesson game of
// the mode says which characters were in play and how the last visitors went.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "journal/summary.h"

// The visitors that count, the newest of the set in play.
constexpr int LESSON_WINDOW = 20;
// Of them let in (90%), for the next character to join.
constexpr int LESSON_LET_IN = 18;
// The median reaction of those let in must be under this: a second and a half.
constexpr int LESSON_REACTION_MS = 1500;

// A mode's characters (code page 866) in the order lessons open them, and how many of the first
// make its opening set; "" and 0 for no mode.
std::string_view lesson_order(int mode);
int lesson_opening(int mode);

// Where a player's lessons of one mode stand.
struct LessonProgress {
    int mode = 0;
    int size = 0;            // the characters in play: the first size of lesson_order
    std::vector<int> recent; // the last visitors of this set, oldest first: ms, or -1 taken away
};

// The lessons of mode (1..5) as the journal leaves them: the newest game of the mode that was a
// lesson, whose set is the start of the mode's order; the opening set where there is none.
LessonProgress lesson_progress(const JournalRead& journal, int mode);
// One more visitor of the set: let in after reaction_ms, or taken away (-1). True when it made
// the next character join (the count starts again for the larger set).
bool lesson_visitor(LessonProgress& progress, int reaction_ms);
// The characters in play as UTF-8, in the order they joined ("фываолджп"), as the journal keeps
// them.
std::string lesson_set(const LessonProgress& progress);
// The lesson as the title names it: its number (1 for the opening set) and its characters, the
// opening set in two halves and the joined ones after them («урок 2: фыва олдж п»).
std::string lesson_title(const LessonProgress& progress);
// The draw weights of the lesson's mode, in the row's order: the given weight (1 where there is
// none) for a character in play, 0 for the others.
std::vector<uint16_t> lesson_weights(const LessonProgress& progress,
                                     const std::vector<uint16_t>& weights = {});
