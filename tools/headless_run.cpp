// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of the program for the developer tools.
#include "tools/headless_run.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "game/state.h"
#include "platform/headless/headless.h"

std::string enter_scratch_copy(const std::string& dataDir, const std::string& tool) {
    std::error_code error;
    std::filesystem::path scratch = std::filesystem::temp_directory_path(error) / tool;
    std::filesystem::remove_all(scratch, error);
    std::filesystem::create_directories(scratch, error);
    for (const char* name : {"zarn1-h.pic", "zarn1-1.pic"}) {
        std::filesystem::copy_file(std::filesystem::path(dataDir) / name, scratch / name, error);
        if (error) return "";
    }
    if (chdir(scratch.string().c_str()) != 0) return "";
    return scratch.string();
}

void fresh_headless_machine(int64_t calendarTime) {
    headless_reset(calendarTime);
    headless_set_exit_throws(true);
    headless_set_limit(1800ull * 1000000);
}

int run_program() {
    try {
        ktotam_main();
    } catch (const HeadlessExit& e) {
        return e.status;
    }
    return 0;
}
