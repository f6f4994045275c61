// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's summary for the web page's «Успехи» panel: the same JSON as ktotam --stats
// --json, computed here from the journal in the browser's record folder.
#include <emscripten.h>

#include <ctime>
#include <string>

#include "journal/journal.h"
#include "journal/summary.h"

// The summary as UTF-8 JSON, valid until the next call: of the player the page chose, or of
// every player apart where none was chosen.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ktotam_journal_summary() {
    static std::string text;
    JournalRead journal;
    read_journal_file(journal_default_path(), journal);
    text = player_summary(journal, std::time(nullptr), journal_player())
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text.c_str();
}
