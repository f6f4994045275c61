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
#include <fstream>
#include <string>
#include <vector>

#include "game/state.h"
#ifndef KTOTAM_NO_JOURNAL
#include "journal/journal.h"
#endif
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tools/bot.h"
#include "tools/script.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: ktotam-replay [--dir DIR] [--time SECONDS] [--snap-dir DIR] "
                         "[--limit MS] SCRIPT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    ReplayOptions options;
    if (!parse_options(argc, argv, options)) return usage();
    std::string snapDir = std::filesystem::absolute(options.snapDir).string();
    std::ifstream in(options.script);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", options.script.c_str());
        return 2;
    }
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
    headless_set_observer(bot_observe);
#ifndef KTOTAM_NO_JOURNAL
    // The journal goes beside the record file: here, in DIR.
    journal_start();
#endif
    for (const ScriptAction& a : actions) {
        switch (a.kind) {
        case ScriptAction::Kind::Keys:
            headless_at(a.atUs, [ws = a.keys] {
                for (uint16_t w : ws) headless_push_key(w);
            });
            break;
        case ScriptAction::Kind::Snap:
            headless_at(a.atUs, [file = (std::filesystem::path(snapDir) / a.file).string()] {
                if (!headless_snap(file.c_str()))
                    std::fprintf(stderr, "ktotam-replay: cannot write %s\n", file.c_str());
            });
            break;
        case ScriptAction::Kind::BotOn:
            headless_at(a.atUs, [ms = a.botDelayMs] { bot_on(ms); });
            break;
        case ScriptAction::Kind::BotOff:
            headless_at(a.atUs, [] { bot_off(); });
            break;
        }
    }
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
