// SPDX-License-Identifier: GPL-3.0-or-later
// What starting a program is on every system.
#include "tests/process/process.h"

int run_process(const std::vector<std::string>& argv, const std::string& outFile,
                const std::string& errFile) {
    return wait_process(start_process(argv, outFile, errFile));
}
