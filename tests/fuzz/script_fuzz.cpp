// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: ktotam-replay's script and command line. A script of any text is read into its
// actions or refused with a message naming its line; the actions' times never go back and stay
// within the virtual clock. The first line, split at spaces, is also read as a command line.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::vector<ScriptAction> actions;
    std::string error;
    if (parse_script(in, "fuzz.replay", actions, error)) {
        FUZZ_REQUIRE(error.empty());
        uint64_t last = 0;
        for (const ScriptAction& a : actions) {
            FUZZ_REQUIRE(a.atUs >= last && a.atUs <= LONGEST_RUN_MS * 1000);
            FUZZ_REQUIRE(a.kind != ScriptAction::Kind::Keys || !a.keys.empty());
            FUZZ_REQUIRE(a.kind != ScriptAction::Kind::Snap || !a.file.empty());
            last = a.atUs;
        }
    } else {
        FUZZ_REQUIRE(error.rfind("fuzz.replay:", 0) == 0);
    }

    std::vector<std::string> words = {"ktotam-replay"};
    std::istringstream first(text.substr(0, text.find('\n')));
    for (std::string w; first >> w && words.size() < 12;) words.push_back(w);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    Options options;
    CommandLineError refused;
    if (read_command_line(Program::Replay, static_cast<int>(argv.size()), argv.data(), options,
                          refused)) {
        FUZZ_REQUIRE(!options.script.empty() || options.request != Request::Play);
        FUZZ_REQUIRE(options.limitMs <= LONGEST_RUN_MS && options.startTime >= 0);
    } else {
        FUZZ_REQUIRE(refused.what[0] != '\0');
    }
    return 0;
}
