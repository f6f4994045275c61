// SPDX-License-Identifier: GPL-3.0-or-later
// Playing the whole program on the headless backend from a developer tool: a scratch copy of
// the art files to run in, a fresh virtual machine, and the run from the title to its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/script.h"

// Copies the two art files of dataDir into a new scratch folder of its own under $TMPDIR (or
// /tmp), named for the tool, and makes it the current directory; "" when that fails. The
// caller removes it.
std::string enter_scratch_copy(const std::string& dataDir, const std::string& tool);
// A fresh machine whose calendar starts at the given time (the game's random seed), with exits
// thrown and a limit of 30 virtual minutes.
void fresh_headless_machine(int64_t calendarTime);
// Runs the program from the title until it ends; its exit status, 0 when it returns.
int run_program();
// Puts a script's actions on the virtual clock at their times: keys typed, snapshots written
// into snapDir (a message on standard error when one cannot be), the bot switched on and off.
void schedule_script(const std::vector<ScriptAction>& actions, const std::string& snapDir);
