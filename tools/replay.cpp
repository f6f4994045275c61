// SPDX-License-Identifier: GPL-3.0-or-later
// ktotam-replay: runs the whole program on the headless backend from a script.
//
//   ktotam-replay [--dir DIR] [--time SECONDS] [--snap-dir DIR] [--limit MS] SCRIPT
//
// Script commands, one a line (blank lines and lines starting with # are skipped):
//   wait MS | key NAME | type TEXT | snap FILE | bot on [MS] | bot off
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/state.h"
#ifndef KTOTAM_NO_JOURNAL
#include "journal/journal.h"
#endif
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sys/services.h"
#include "tools/bot.h"
#include "tools/headless_run.h"
#include "tools/script.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: ktotam-replay [--dir DIR] [--time SECONDS] [--snap-dir DIR] "
                         "[--limit MS] SCRIPT\n");
    return 2;
}

// The whole script, when it is a regular file that can be read: a folder, a FIFO or a device
// is no script (and opening a FIFO must not wait for a writer).
std::optional<std::string> read_script(const std::string& path) {
    Stream* s = sys_fopen(path.c_str(), "rb");
    if (!s) return std::nullopt;
    std::optional<std::string> text;
    text.emplace();
    char buf[65536];
    size_t n;
    while ((n = sys_fread(buf, 1, sizeof buf, s)) > 0) text->append(buf, n);
    if (sys_ferror(s)) text.reset();
    sys_fclose(s);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    ReplayOptions options;
    if (!parse_options(argc, argv, options)) return usage();
    std::string snapDir = std::filesystem::absolute(options.snapDir).string();
    std::optional<std::string> text = read_script(options.script);
    if (!text) {
        std::fprintf(stderr, "%s: cannot be read as a script file\n", options.script.c_str());
        return 2;
    }
    std::istringstream in(*text);
    std::vector<ScriptAction> actions;
    std::string error;
    if (!parse_script(in, options.script, actions, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (chdir(options.dir.c_str()) != 0) {
        std::fprintf(stderr, "ktotam-replay: cannot enter %s\n", options.dir.c_str());
        return 2;
    }

    headless_reset(options.startTime);
    headless_set_exit_throws(true);
    headless_set_limit(options.limitMs * 1000);
    bot_reset();
    headless_set_jumps(true);
    headless_set_observer(bot_look, BOT_LOOK_EVERY_US);
#ifndef KTOTAM_NO_JOURNAL
    // The journal goes beside the record file: here, in DIR.
    journal_start();
#endif
    schedule_script(actions, snapDir);
    int status = 0;
    try {
        ktotam_main();
    } catch (const HeadlessExit& e) {
        status = e.status;
    }
    std::fflush(stderr);
    std::printf("status %d after %llu ms\n", status,
                static_cast<unsigned long long>(headless_now_us() / 1000));
    std::fflush(stdout);
    return status;
}
