// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of the program for the developer tools.
#include "tools/headless_run.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "game/catalogue.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "tools/bot.h"

std::string enter_scratch_copy(const std::string& dataDir, const std::string& tool) {
    // A folder of this run's own: two tools at once, or a link planted at a fixed name, never
    // meet what the run writes.
    // Made only where nothing of its name is (a planted link included), and the user's alone,
    // as mkdtemp makes it; the same on every system.
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::filesystem::path scratch;
    std::random_device noise;
    for (int attempt = 0; attempt < 100 && scratch.empty(); ++attempt) {
        std::filesystem::path dir = base / (tool + "-" + std::to_string(noise()));
        if (std::filesystem::create_directory(dir, error)) scratch = dir;
    }
    if (scratch.empty()) return "";
    std::filesystem::permissions(scratch, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    for (const char* name : {TITLE_ASSET_FILE, GAME_ASSET_FILE}) {
        std::filesystem::copy_file(std::filesystem::path(dataDir) / name, scratch / name, error);
        if (error) {
            std::filesystem::remove_all(scratch, error);
            return "";
        }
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

void schedule_script(const std::vector<ScriptAction>& actions, const std::string& snapDir) {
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
}
