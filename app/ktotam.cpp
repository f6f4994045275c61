// SPDX-License-Identifier: GPL-3.0-or-later
// The main of ktotam, the window game (SDL, or the Windows backend): the command line, the
// translations, the journal, then the game.
//
// The DOS game took no command line; a desktop program is expected to answer --help and
// --version, and a bad option must end before a window opens. With no options the program
// runs exactly as it always did. Its messages are English, and in the player's language where
// a translation is installed (gettext: po/ in the source, a .mo file per language) or, on
// Windows, built in.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef KTOTAM_HAVE_GETTEXT
#include <libintl.h>
#include <unistd.h>
#elif defined(KTOTAM_BUILT_IN_TRANSLATIONS)
#include "po/translations.h"
#endif
// A text to translate where it is used, not where it stands.
#define N_(text) text

#include "app/hints_wiring.h"
#include "app/journal_wiring.h"
#include "app/options.h"
#include "app/sound_wiring.h"
#include "game/catalogue.h"
#include "game/results.h"
#include "game/state.h"
#include "journal/commands.h"
#include "journal/journal.h"
#include "platform/platform.h"
#include "sys/services.h"

#ifndef KTOTAM_VERSION
#define KTOTAM_VERSION "unknown"
#endif

namespace {

// A message in the player's language, where a translation of it is installed.
__attribute__((format_arg(1))) const char* tr(const char* text) {
#ifdef KTOTAM_HAVE_GETTEXT
    return gettext(text);
#elif defined(KTOTAM_BUILT_IN_TRANSLATIONS)
    return translation_of(text);
#else
    return text;
#endif
}

constexpr const char* USAGE = N_("Usage: ktotam [--fullscreen] [--practice] [--sound] [--voice]\n"
                                 "              [--hints[=mistakes]] [--lessons]\n"
                                 "       ktotam --stats [--json] | --report FILE.html\n"
                                 "       ktotam --help | --version\n");

constexpr const char* ABOUT =
    N_("\n«Кто там?» is a typing-practice game. Visitors, each carrying one character, walk up to\n"
       "a house door: type the character of the visitor waiting there before the catcher gets\n"
       "to the door, and the visitor is let in. Let in 39 and the visitors celebrate.\n");

// The options' own lines come from their table (options_help).
constexpr const char* OPTIONS = N_("\nOptions:\n");

constexpr const char* KEYS =
    N_("\n"
       "Keys:\n"
       "  Enter                  turns the title pages\n"
       "  1, 2, 3, then 1, 2     the menus: which characters, then lower case only or both\n"
       "  a visitor's character  lets the waiting visitor in; in a game of letters, the key\n"
       "                         with the letter printed on it gives it, whatever the\n"
       "                         system's keyboard layout\n"
       "  Backspace              ends the game and shows the results\n"
       "  Esc                    asks whether to quit: Д (or L) for yes, Н (or Y) for no\n"
       "  right Ctrl             switches the letters to the other alphabet (РУС or LAT in\n"
       "                         the window title)\n"
       "  Alt+Enter              fullscreen and back\n");

constexpr const char* STATUSES =
    N_("\nExit status: 0 when the game ends (a confirmed quit, a declined new game, the window\n"
       "closed), 1 when the window cannot be opened, 2 for a bad command line, 3 when an art\n"
       "file is missing or damaged or memory runs out.\n");

// The translations: beside the program in the build tree (locale/), in an installed tree
// moved as a whole (../share/locale/), or where the build was configured to install them.
void start_translation() {
    std::setlocale(LC_ALL, "");
#ifdef KTOTAM_HAVE_GETTEXT
    const char* domain = "ktotam";
    std::string dir = KTOTAM_INSTALL_LOCALE_DIR;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string self = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "";
    if (size_t slash = self.rfind('/'); slash != std::string::npos) {
        for (const char* sub : {"locale", "../share/locale"}) {
            std::string here = self.substr(0, slash + 1) + sub;
            if (access((here + "/ru").c_str(), X_OK) == 0) {
                dir = here;
                break;
            }
        }
    }
    bindtextdomain(domain, dir.c_str());
    textdomain(domain);
#endif
}

// A file of the current folder by its full path; a path with a folder of its own is shown as
// it is. The current folder's path tells the system's separator: Windows writes it with '\\'
// only.
std::string in_current_folder(const std::string& path) {
    char folder[4096];
    if (path.find_first_of("/\\") != std::string::npos || !sys_data_place(0, folder, sizeof folder))
        return path;
    std::string here = folder;
    bool windows = here.find('/') == std::string::npos && here.find('\\') != std::string::npos;
    return here + (windows ? '\\' : '/') + path;
}

// Where the record file goes when the program has no folder of its own, as each system names
// its player's data folder.
#ifdef _WIN32
constexpr const char* PLAYER_FOLDER_RULE =
    N_("  (%s in the current folder when the art files or a record file are\n"
       "  there; otherwise %%APPDATA%%\\ktotam\\)\n");
#else
constexpr const char* PLAYER_FOLDER_RULE =
    N_("  (%s in the current directory when the art files or a record file are\n"
       "  there; otherwise $XDG_DATA_HOME/ktotam/, by default ~/.local/share/ktotam/)\n");
#endif

void print_files() {
    std::printf(tr("\nFiles:\n  The art files %s and %s are looked for in:\n"), TITLE_ASSET_FILE,
                GAME_ASSET_FILE);
    char buf[4096];
    for (int i = 0; sys_data_place(i, buf, sizeof buf); ++i) std::printf("    %s\n", buf);
    // Looking the art files up tells whether the program runs from a folder of its own, and
    // with it where the records are.
    sys_data_path(TITLE_ASSET_FILE, buf, sizeof buf);
    sys_data_path(GAME_ASSET_FILE, buf, sizeof buf);
    const char* kept = sys_record_path(RECORD_FILE, buf, sizeof buf);
    std::string record =
        kept ? in_current_folder(kept) : std::string("nowhere: its folder is too long a path");
    std::printf(tr("  The record table is kept in:\n    %s\n"), record.c_str());
    std::string journal = kept ? in_current_folder(journal_default_path()) : "";
    if (!journal.empty())
        std::printf(tr("  The practice journal, beside it:\n    %s\n"), journal.c_str());
    std::printf(tr(PLAYER_FOLDER_RULE), RECORD_FILE);
}

[[noreturn]] void bad_command_line(const CommandLineError& error) {
    std::fprintf(stderr, tr("ktotam: %s '%s'; try 'ktotam --help'\n"), tr(error.what),
                 error.word.c_str());
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    start_translation();
    journal_use_translation(tr);
    // A bad command line ends here, with a one-line message and status 2, before anything
    // else happens.
    Options options;
    CommandLineError error;
    if (!read_command_line(Program::Game, argc, argv, options, error)) bad_command_line(error);
    if (options.request == Request::Version) {
        std::printf("ktotam %s\n", KTOTAM_VERSION);
        return 0;
    }
    platform_start(options.platform);
    if (options.request == Request::Help) {
        std::fputs(tr(USAGE), stdout);
        std::fputs(tr(ABOUT), stdout);
        std::fputs(tr(OPTIONS), stdout);
        for (const char* line : options_help(Program::Game)) std::fputs(tr(line), stdout);
        std::fputs(tr(KEYS), stdout);
        print_files();
        std::fputs(tr(STATUSES), stdout);
        return 0;
    }
    if (options.request != Request::Play) return answer_journal_request(options);
    keep_journal(options, journal_place());
    keep_sound(options);
    keep_hints(options);
    ktotam_main();
    sys_exit(0);
}
