// SPDX-License-Identifier: GPL-3.0-or-later
// Starting programs of the build from a test, the same way on every system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A started program, as the system names it.
using Process = intptr_t;
constexpr Process NO_PROCESS = -1;

// Starts argv[0] with the arguments of argv, its standard output and standard error written to
// the two files (null_device() for nowhere); NO_PROCESS when it could not be started.
Process start_process(const std::vector<std::string>& argv, const std::string& outFile,
                      const std::string& errFile);
// What wait_process gives for a program still running when its time was up (it is killed).
constexpr int STILL_RUNNING = -2;
// Waits for a started program, at most boundSeconds (0: as long as it takes): its exit status
// (128 + the signal when a signal ended it), -1 for NO_PROCESS, or STILL_RUNNING.
int wait_process(Process process, int boundSeconds = 0);
// start_process, then wait_process.
int run_process(const std::vector<std::string>& argv, const std::string& outFile,
                const std::string& errFile);
// The file that takes what is written to it and keeps nothing.
const char* null_device();
// Makes a FIFO at path; false where the system has none.
bool make_fifo(const std::string& path);
