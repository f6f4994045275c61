// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a program of the build from a test, the same way on every system.
#pragma once

#include <string>
#include <vector>

// Runs argv[0] with the arguments of argv, its standard output and standard error written to
// the two files, and waits for it: its exit status (128 + the signal when a signal ended it),
// -1 when it could not be started.
int run_process(const std::vector<std::string>& argv, const std::string& outFile,
                const std::string& errFile);
// This process's id, to keep the scratch folders of tests run at once apart.
long process_id();
