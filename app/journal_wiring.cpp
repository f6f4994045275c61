// SPDX-License-Identifier: GPL-3.0-or-later
// The practice journal wired to the game and to the command line.
#include "app/journal_wiring.h"

#include "game/catalogue.h"
#include "journal/commands.h"
#include "journal/journal.h"
#include "sys/services.h"

std::string journal_place() {
    char buf[4096];
    // Only the lookups matter: buf is overwritten and never read, but they must run before
    // journal_default_path.
    sys_data_path(TITLE_ASSET_FILE, buf, sizeof buf);
    sys_data_path(GAME_ASSET_FILE, buf, sizeof buf);
    return journal_default_path();
}

void keep_journal(const Options& options, const std::string& place) {
    journal_start(place);
    journal_set_player(options.player);
    // ktotam-replay passes an empty place, so practice looks the path up here, after the change
    // into DIR.
    if (options.practice) journal_practice(place.empty() ? journal_place() : place);
    journal_lessons(options.lessons);
}

int answer_journal_request(const Options& options) {
    if (options.request == Request::Report)
        return journal_write_report(journal_place(), options.report, options.player);
    // Only Stats is left here: callers handle Play, Help and Version themselves.
    return journal_print_stats(journal_place(), options.json, options.player);
}
