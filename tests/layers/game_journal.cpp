// SPDX-License-Identifier: GPL-3.0-or-later
// A game file reaching up to the journal, which listens to the game: must not compile.
#include "journal/journal.h"

void probe() {
    journal_stop();
}
