// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games on a clock that jumps and on one that steps, each in a child process as the
// replay tool plays them: the bot, typing late by several delays, sees every visitor at the
// same moment, and the snapshots, the record file, the journal and the end come out the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/scene.h"
#include "journal/journal.h"
#include "platform/headless/headless.h"
#include "tests/unit/test_support.h"
#include "tools/bot.h"
#include "tools/headless_run.h"
#include "tools/script.h"

namespace fs = std::filesystem;

namespace {

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bot plays Russian lower-case letters for four minutes, typing delayMs after it sees a
// visitor, snapped now and then; Backspace ends the game, a name goes into the table if the
// score qualifies, and no second game.
std::string script(int delayMs) {
    std::ostringstream s;
    s << "wait 4000\nkey Enter\nwait 3000\nkey Enter\nwait 3000\nkey Enter\n"
      << "bot on " << delayMs << "\nwait 3000\nkey 1\nwait 3000\nkey 1\n";
    for (int i = 0; i < 24; ++i) s << "wait 10037\nsnap s" << i << ".png\n";
    s << "key Backspace\nwait 3000\ntype Ab\nkey Enter\nwait 3000\nkey Space\nwait 3000\nkey Н\n";
    return s.str();
}

// Everything the run shows, as text: its status and end, the moments the bot first saw each
// visitor, every file it wrote.
std::string play(bool jumps, int delayMs) {
    std::string dir = scratch_dir();
    for (const char* name : {"zarn1-h.pic", "zarn1-1.pic"})
        fs::copy_file(fs::path(data_dir()) / name, fs::path(dir) / name);
    return in_child(
        [&]() -> std::string {
            if (chdir(dir.c_str()) != 0) return "no dir";
            std::istringstream in(script(delayMs));
            std::vector<ScriptAction> actions;
            std::string error;
            if (!parse_script(in, "play", actions, error)) return error;
            fresh_headless_machine(1766655000);
            headless_set_jumps(jumps);
            bot_reset();
            std::string seen = "seen";
            bool signShown = false;
            headless_set_observer(
                [&] {
                    bot_look();
                    bool sign = bot_read_sign(WAITING_SIGN_X, WAITING_SIGN_Y) >= 0;
                    if (sign && !signShown) seen += " " + std::to_string(headless_now_us());
                    signShown = sign;
                },
                BOT_LOOK_EVERY_US);
            journal_start();
            schedule_script(actions, dir);
            int status = run_program();
            std::string out = "status " + std::to_string(status) + " after " +
                              std::to_string(headless_now_us()) + " us\n" + seen + "\n";
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const fs::path& f : files)
                out += f.filename().string() + ": " + file_text(f) + "\n";
            return out;
        },
        120);
}

TEST(HeadlessClockGames, TheBotPlaysTheSameGameOnAJumpingClock) {
    for (int delayMs : {0, 45, 130, 700}) {
        std::string stepping = play(false, delayMs), jumping = play(true, delayMs);
        EXPECT_EQ(jumping.rfind("status 0 after ", 0), 0u) << jumping.substr(0, 200);
        EXPECT_NE(jumping.find("\ns23.png: "), std::string::npos) << "every snapshot was taken";
        size_t seen = jumping.find("\nseen"), seenEnd = jumping.find('\n', seen + 1);
        ASSERT_NE(seenEnd, std::string::npos);
        EXPECT_GT(std::count(jumping.begin() + seen, jumping.begin() + seenEnd, ' '), 10)
            << "visitors were seen";
        EXPECT_TRUE(jumping == stepping) << "bot delay " << delayMs << " ms:\n"
                                         << jumping.substr(0, 400) << "\nagainst\n"
                                         << stepping.substr(0, 400);
    }
}

} // namespace
