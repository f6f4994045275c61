// SPDX-License-Identifier: GPL-3.0-or-later
// The main of ktotam-replay: runs the whole program on the headless backend from a script.
//
//   ktotam-replay [--dir DIR] [--time SECONDS] [--snap-dir DIR] [--limit MS] SCRIPT
//
// It also takes the game's options (--practice, --lessons, --sound, --voice, --hints,
// --fullscreen, --stats [--json], --report FILE, --help, --version), which do what they do in the
// game: a run is the game as the command line asks for it, on a virtual clock.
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

#include "app/options.h"
#include "game/state.h"
#ifndef KTOTAM_NO_JOURNAL
#include "app/journal_wiring.h"
#endif
#include "app/hints_wiring.h"
#include "app/sound_wiring.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sys/services.h"
#include "tools/bot.h"
#include "tools/headless_run.h"
#include "tools/script.h"

namespace {

#ifndef KTOTAM_VERSION
#define KTOTAM_VERSION "unknown"
#endif

constexpr const char* USAGE =
    "usage: ktotam-replay [--dir DIR] [--time SECONDS] [--snap-dir DIR] [--limit MS]\n"
    "                     [--audio FILE.wav] SCRIPT\n"
    "       ktotam-replay [--dir DIR] --stats [--json] | --report FILE.html\n"
    "The game's --practice, --lessons, --sound, --voice, --hints[=mistakes] and --fullscreen\n"
    "are taken too (with --hints a snapshot is the whole frame, the keyboard strip under the\n"
    "picture); --audio writes the whole run's sound (mono, 16-bit, 22050 Hz) as a WAV file.\n";

int usage() {
    std::fputs(USAGE, stderr);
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
    Options options;
    CommandLineError error;
    if (!read_command_line(Program::Replay, argc, argv, options, error)) return usage();
    if (options.request == Request::Help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (options.request == Request::Version) {
        std::printf("ktotam-replay %s\n", KTOTAM_VERSION);
        return 0;
    }
#ifdef KTOTAM_NO_JOURNAL
    if (options.request != Request::Play || options.practice || options.lessons) {
        std::fprintf(stderr, "ktotam-replay: this build keeps no journal\n");
        return 2;
    }
#else
    if (options.request != Request::Play) {
        if (chdir(options.dir.c_str()) != 0) {
            std::fprintf(stderr, "ktotam-replay: cannot enter %s\n", options.dir.c_str());
            return 2;
        }
        return answer_journal_request(options);
    }
#endif
    std::string snapDir = std::filesystem::absolute(options.snapDir).string();
    std::optional<std::string> text = read_script(options.script);
    if (!text) {
        std::fprintf(stderr, "%s: cannot be read as a script file\n", options.script.c_str());
        return 2;
    }
    std::istringstream in(*text);
    std::vector<ScriptAction> actions;
    std::string why;
    if (!parse_script(in, options.script, actions, why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    if (chdir(options.dir.c_str()) != 0) {
        std::fprintf(stderr, "ktotam-replay: cannot enter %s\n", options.dir.c_str());
        return 2;
    }

    platform_start(options.platform);
    headless_reset(options.startTime);
    headless_set_exit_throws(true);
    headless_set_limit(options.limitMs * 1000);
    bot_reset();
    headless_set_jumps(true);
    headless_set_observer(bot_look, BOT_LOOK_EVERY_US);
#ifndef KTOTAM_NO_JOURNAL
    // The journal goes beside the record file: here, in DIR.
    keep_journal(options, "");
#endif
    std::string audio =
        options.audio.empty() ? "" : std::filesystem::absolute(options.audio).string();
    headless_keep_sound(!audio.empty());
    keep_sound(options);
    keep_hints(options);
    schedule_script(actions, snapDir);
    int status = 0;
    try {
        ktotam_main();
    } catch (const HeadlessExit& e) {
        status = e.status;
    }
    if (!audio.empty() && !headless_write_sound(audio.c_str())) {
        std::fprintf(stderr, "ktotam-replay: cannot write the sound to %s\n", audio.c_str());
        if (status == 0) status = 1;
    }
    std::fflush(stderr);
    std::printf("status %d after %llu ms\n", status,
                static_cast<unsigned long long>(headless_now_us() / 1000));
    std::fflush(stdout);
    return status;
}
