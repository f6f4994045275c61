// SPDX-License-Identifier: GPL-3.0-or-later
// The one reader of the programs' command lines: a table of the options, which program takes
// each, and what it sets in the record.
#include "app/options.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"

// A text to translate where it is used, not where it stands.
#define N_(text) text

namespace {

// The programs an option is for.
enum : uint8_t {
    GAME = 1 << static_cast<int>(Program::Game),
    PAGE = 1 << static_cast<int>(Program::Page),
    REPLAY = 1 << static_cast<int>(Program::Replay),
};

// What an option sets: a request, unless one that wins over it was asked for already; a flag;
// a text.
template <Request R> bool asks(Options& o, const std::string&) {
    o.request = std::max(o.request, R);
    return true;
}
template <bool Options::*Flag> bool turns_on(Options& o, const std::string&) {
    o.*Flag = true;
    return true;
}
// The helpers come with the sounds that help too.
template <HintsChoice H> bool helps(Options& o, const std::string&) {
    o.hints = H;
    o.sound = o.voice = true;
    return true;
}
template <std::string Options::*Field> bool takes(Options& o, const std::string& value) {
    o.*Field = value;
    return true;
}

// One option: its name, whether a value follows it, the programs that take it, what it sets
// (false for a value it cannot take), and its line of the game's --help.
struct OptionRow {
    const char* name;
    bool takesValue;
    uint8_t programs;
    bool (*set)(Options& o, const std::string& value);
    const char* help = nullptr;
    const char* noValue = N_("no value for"); // what a missing or empty value is called
};

constexpr OptionRow OPTIONS[] = {
    {"--fullscreen", false, GAME | PAGE | REPLAY,
     [](Options& o, const std::string&) { return o.platform.fullscreen = true; },
     N_("  --fullscreen  start in fullscreen (Alt+Enter switches to a window and back)\n")},
    {"--practice", false, GAME | PAGE | REPLAY, turns_on<&Options::practice>,
     N_("  --practice    visitors bring the characters you find hardest more often\n")},
    {"--lessons", false, GAME | PAGE | REPLAY, turns_on<&Options::lessons>,
     N_("  --lessons     lessons: visitors bring the home row's characters first, and the\n"
        "                next joins once you let in 18 of the last 20 with a median\n"
        "                reaction under 1.5 s\n")},
    {"--sound", false, GAME | PAGE | REPLAY, turns_on<&Options::sound>,
     N_("  --sound       sound effects: footsteps, the knock, the door, the catcher, the\n"
        "                parade\n")},
    {"--voice", false, GAME | PAGE | REPLAY, turns_on<&Options::voice>,
     N_("  --voice       the character at the door said by name (\"бэ\", \"bee\")\n")},
    {"--hints", false, GAME | PAGE | REPLAY, helps<HintsChoice::All>,
     N_("  --hints       helpers: the keyboard under the picture with the key to press lit and\n"
        "                coloured by its finger, a wrong key in red, the count to 39; with\n"
        "                --sound and --voice\n")},
    {"--hints=mistakes", false, GAME | PAGE | REPLAY, helps<HintsChoice::Mistakes>,
     N_("  --hints=mistakes  the same, the keyboard shown only after a wrong key or a visitor\n"
        "                taken, until the next one is let in\n")},
    {"--player", true, GAME | PAGE | REPLAY,
     [](Options& o, const std::string& name) {
         // As the journal keeps names: a short line of plain text.
         return utf8_plain_line(name.data(), name.size(), 40) && takes<&Options::player>(o, name);
     },
     N_("  --player NAME  whose games these are: the journal keeps the name with each game,\n"
        "                and --stats and --report show only that player's\n"),
     N_("no name for")},
    {"--stats", false, GAME | REPLAY, asks<Request::Stats>,
     N_("  --stats       show what the practice journal holds: last games, best scores,\n"
        "                the hardest characters, confusions, the trend (--json: as JSON)\n")},
    {"--json", false, GAME | REPLAY, turns_on<&Options::json>},
    {"--report", true, GAME | REPLAY,
     [](Options& o, const std::string& file) {
         return !file.empty() && takes<&Options::report>(o, file) && asks<Request::Report>(o, file);
     },
     N_("  --report FILE.html  write the journal as a page for any browser\n"), N_("no file for")},
    {"-h", false, GAME | REPLAY, asks<Request::Help>},
    {"--help", false, GAME | REPLAY, asks<Request::Help>,
     N_("  -h, --help    show this text and end\n")},
    {"--version", false, GAME | REPLAY, asks<Request::Version>,
     N_("  --version     show the version and end\n")},
    {"--dir", true, REPLAY, takes<&Options::dir>},
    {"--audio", true, REPLAY,
     [](Options& o, const std::string& file) {
         return !file.empty() && takes<&Options::audio>(o, file);
     },
     nullptr, N_("no file for")},
    {"--snap-dir", true, REPLAY, takes<&Options::snapDir>},
    {"--time", true, REPLAY,
     [](Options& o, const std::string& seconds) {
         // The calendar time goes on with the clock: it must fit all along the run.
         auto n = decimal_number(seconds, uint64_t(INT64_MAX) - LONGEST_RUN_MS / 1000);
         if (n) o.startTime = static_cast<int64_t>(*n);
         return n.has_value();
     }},
    {"--limit", true, REPLAY,
     [](Options& o, const std::string& ms) {
         auto n = decimal_number(ms, LONGEST_RUN_MS);
         if (n) o.limitMs = *n;
         return n.has_value();
     }},
};

uint8_t bit(Program program) {
    return static_cast<uint8_t>(1 << static_cast<int>(program));
}

bool refuse(CommandLineError& error, const char* what, const char* word) {
    error.what = what;
    error.word = word;
    return false;
}

} // namespace

std::vector<const char*> options_help(Program program) {
    std::vector<const char*> lines;
    for (const OptionRow& r : OPTIONS)
        if ((r.programs & bit(program)) && r.help) lines.push_back(r.help);
    return lines;
}

std::optional<uint64_t> decimal_number(const std::string& s, uint64_t max) {
    if (s.empty()) return std::nullopt;
    uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        auto d = static_cast<uint64_t>(c - '0');
        if (n > (max - d) / 10) return std::nullopt;
        n = n * 10 + d;
    }
    return n;
}

bool read_command_line(Program program, int argc, const char* const* argv, Options& options,
                       CommandLineError& error) {
    options = Options{};
    error = CommandLineError{};
    if (argc > 0 && argv[0]) options.platform.program = argv[0];
    uint8_t mine = bit(program);
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const OptionRow* row = nullptr;
        for (const OptionRow& r : OPTIONS)
            if ((r.programs & mine) && std::strcmp(a, r.name) == 0) row = &r;
        if (!row && a[0] == '-') return refuse(error, N_("unknown option"), a);
        if (!row) {
            // ktotam-replay's one argument is its script; the others take none.
            if (program != Program::Replay || !options.script.empty())
                return refuse(error, N_("unexpected argument"), a);
            options.script = a;
            continue;
        }
        std::string value;
        if (row->takesValue) {
            if (i + 1 >= argc) return refuse(error, row->noValue, a);
            value = argv[++i];
        }
        if (!row->set(options, value))
            return refuse(error, value.empty() ? row->noValue : N_("a bad value for"), a);
    }
    Request r = options.request;
    if (options.json && r != Request::Stats && r != Request::Help && r != Request::Version)
        return refuse(error, N_("--json goes with --stats, not alone:"), "--json");
    if (program == Program::Replay && r == Request::Play && options.script.empty())
        return refuse(error, N_("no script to run"), "");
    return true;
}
