// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the page (the browser build): the options the page passes (its check boxes),
// the journal, the sound, the helpers and the screen reader's log, then the game. The summary the
// page's panel shows is journal/web_summary.cpp.
#include <emscripten/emscripten.h>

#include <clocale>
#include <cstdio>

#include "app/hints_wiring.h"
#include "app/journal_wiring.h"
#include "app/options.h"
#include "app/screen_reader.h"
#include "app/sound_wiring.h"
#include "game/state.h"
#include "journal/journal.h"
#include "platform/platform.h"
#include "sys/services.h"

// The page's practice and lessons boxes as they are now: from the next game on, however it
// starts (the journal applies them when a game starts).
extern "C" EMSCRIPTEN_KEEPALIVE void page_switches(int practice, int lessons) {
    journal_want_practice(practice != 0);
    journal_lessons(lessons != 0);
}

// The page is built without exceptions (Emscripten's default): a throw, which only a string or
// an allocation of the start could make, ends the page at once, as one leaving main would.
int main(int argc, char** argv) { // NOLINT(bugprone-exception-escape)
    std::setlocale(LC_ALL, "");
    Options options;
    CommandLineError error;
    if (!read_command_line(Program::Page, argc, argv, options, error)) {
        std::fprintf(stderr, "ktotam: %s '%s'\n", error.what, error.word.c_str());
        return 2;
    }
    platform_start(options.platform);
    keep_journal(options, journal_place());
    keep_sound(options);
    keep_hints(options);
    speak_screens();
    ktotam_main();
    sys_exit(0);
}
