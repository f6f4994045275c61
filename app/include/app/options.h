// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' command lines, read once, in one place, into one record.
//
// Each program's main reads its command line with read_command_line and hands the record's
// parts out: `platform` to platform_start, the journal's to the journal, and so on. Nothing
// else reads argv.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

// The programs that read a command line; each takes the options its rows name.
enum class Program : uint8_t { Game, Page, Replay };

// What a run is asked to do. Of two asked for, the later in this order wins: --help over
// --version over --report over --stats over a game.
enum class Request : uint8_t { Play, Stats, Report, Version, Help };

// The latest virtual time a headless run may name, in milliseconds (about 4,500 years): the
// virtual clock counts microseconds in 64 bits, and its steps and retrace arithmetic need room
// above.
constexpr uint64_t LONGEST_RUN_MS = (uint64_t{1} << 57) / 1000;

// The helpers asked for: none (the faithful game), all of them with the keyboard always
// shown, or all with the keyboard shown only after a mistake.
enum class HintsChoice : uint8_t { Off, All, Mistakes };

// Everything a command line can say; the defaults are a run with no options. An option is a
// field here and a row of the table in options.cpp, which reads it and holds its line of the
// help.
struct Options {
    Request request = Request::Play;
    PlatformOptions platform; // --fullscreen, and the program's own path
    bool practice = false;    // --practice: visitors weighted toward the hardest characters
    bool lessons = false;     // --lessons: the keyboard opened a character at a time
    bool json = false;        // --json: --stats as JSON
    std::string report;       // --report FILE: where the journal's page goes
    bool sound = false;       // --sound: the effects heard
    bool voice = false;       // --voice: the character at the door said by name
    HintsChoice hints = HintsChoice::Off; // --hints, --hints=mistakes (both with sound and voice)
    std::string player; // --player NAME: whose games are kept, or shown by --stats/--report
    // ktotam-replay's own.
    std::string dir = ".";      // --dir: the program's current directory
    std::string snapDir = ".";  // --snap-dir: where snap writes
    int64_t startTime = 0;      // --time: calendar seconds at the start
    uint64_t limitMs = 3600000; // --limit: virtual milliseconds before the run ends (124)
    std::string script;         // SCRIPT
    std::string audio;          // --audio FILE.wav: the run's sound written there
};

// Why a command line was refused: what is wrong (a message to translate, N_ marked) and the
// word of the command line it is about.
struct CommandLineError {
    const char* what = "";
    std::string word;
};

// Reads program's command line (argv[0] is the program itself) into options. False for a bad
// one, with error: an option the program does not take, a missing or bad value, a word where
// no argument goes, --json without --stats, or (ktotam-replay) no script or two for a run.
bool read_command_line(Program program, int argc, const char* const* argv, Options& options,
                       CommandLineError& error);

// The lines --help shows for the options program takes, in the table's order (texts to
// translate, N_ marked; an option without a line of its own is on another's).
std::vector<const char*> options_help(Program program);

// A decimal number of digits alone, at most max; none when it is anything else.
std::optional<uint64_t> decimal_number(const std::string& s, uint64_t max);
