// SPDX-License-Identifier: GPL-3.0-or-later
// ktotam-replay's script, read apart from running it, so that every text it may hold can be
// checked on its own (its command line is app/options.h's).
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "app/options.h"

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
