// SPDX-License-Identifier: GPL-3.0-or-later
// ktotam-replay's command line and script, read apart from running them, so that every text
// they may hold can be checked on its own.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// The latest virtual time a run may name, in milliseconds (about 4,500 years): the virtual
// clock counts microseconds in 64 bits, and its steps and retrace arithmetic need room above.
constexpr uint64_t LONGEST_RUN_MS = (uint64_t{1} << 57) / 1000;

struct ReplayOptions {
    std::string dir = ".";
    std::string snapDir = ".";
    std::string script;
    int64_t startTime = 0;      // calendar seconds at the start
    uint64_t limitMs = 3600000; // virtual milliseconds before the run ends with status 124
};

// Reads the command line; false for a bad one (an unknown option, a missing value, a number
// that is no number or does not fit, no script or two).
bool parse_options(int argc, const char* const* argv, ReplayOptions& out);

// One action of a script at its virtual time.
struct ScriptAction {
    enum class Kind { Keys, Snap, BotOn, BotOff };
    uint64_t atUs;
    Kind kind;
    std::vector<uint16_t> keys; // Keys: the key words, typed at once
    std::string file;           // Snap: the file name as the script gives it
    uint16_t botDelayMs = 0;    // BotOn
};

// Turns a script into its actions, in the order of the script (their times never decrease).
// A bad line gives false and a message naming the line ("NAME:LINE: why: text").
bool parse_script(std::istream& in, const std::string& name, std::vector<ScriptAction>& out,
                  std::string& error);
