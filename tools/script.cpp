// SPDX-License-Identifier: GPL-3.0-or-later
// ktotam-replay's command line and script.
#include "tools/script.h"

#include <optional>

#include "platform/codepage.h"
#include "platform/platform.h"
#include "tools/script_keys.h"

namespace {

// A decimal number of digits alone, at most max; none when it is anything else.
std::optional<uint64_t> number(const std::string& s, uint64_t max) {
    if (s.empty()) return std::nullopt;
    uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        auto d = static_cast<uint64_t>(c - '0');
        if (n > (max - d) / 10) return std::nullopt;
        n = n * 10 + d;
    }
    return n;
}

std::optional<uint16_t> named_key(const std::string& name) {
    for (const ScriptKeyName& key : SCRIPT_KEY_NAMES)
        if (name == key.name) return key.word;
    uint32_t cp;
    size_t len = utf8_decode(name.data(), name.size(), &cp);
    if (len == 0 || len != name.size()) return std::nullopt;
    int code = cp866_from_unicode(cp);
    if (code <= 0) return std::nullopt;
    return static_cast<uint16_t>(code);
}

std::optional<std::vector<uint16_t>> typed_text(const std::string& text) {
    std::vector<uint16_t> words;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp;
        size_t len = utf8_decode(text.data() + i, text.size() - i, &cp);
        if (len == 0) return std::nullopt;
        i += len;
        int code = cp866_from_unicode(cp);
        if (code <= 0) return std::nullopt;
        words.push_back(static_cast<uint16_t>(code));
    }
    return words;
}

} // namespace

bool parse_options(int argc, const char* const* argv, ReplayOptions& out) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dir" || a == "--snap-dir" || a == "--time" || a == "--limit") {
            if (i + 1 >= argc) return false;
            std::string v = argv[++i];
            if (a == "--dir") {
                out.dir = v;
            } else if (a == "--snap-dir") {
                out.snapDir = v;
            } else if (a == "--time") {
                // The calendar time goes on with the clock: it must fit all along the run.
                auto n = number(v, uint64_t(INT64_MAX) - LONGEST_RUN_MS / 1000);
                if (!n) return false;
                out.startTime = static_cast<int64_t>(*n);
            } else {
                auto n = number(v, LONGEST_RUN_MS);
                if (!n) return false;
                out.limitMs = *n;
            }
        } else if (a.empty() || a[0] != '-') {
            // The one script: a second is an error, as an unknown option is.
            if (!out.script.empty()) return false;
            out.script = a;
        } else {
            return false;
        }
    }
    return !out.script.empty();
}

bool parse_script(std::istream& in, const std::string& name, std::vector<ScriptAction>& out,
                  std::string& error) {
    std::string line;
    int lineNo = 0;
    uint64_t atMs = 0;
    auto bad = [&](const char* why) {
        error = name + ":" + std::to_string(lineNo) + ": " + why + ": " + line;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t space = line.find(' ');
        std::string cmd = line.substr(0, space);
        std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
        uint64_t atUs = atMs * 1000;
        if (cmd == "wait") {
            auto ms = number(arg, UINT64_MAX);
            if (!ms) return bad("wait needs milliseconds");
            if (*ms > LONGEST_RUN_MS - atMs) return bad("wait beyond what the virtual clock holds");
            atMs += *ms;
        } else if (cmd == "key") {
            auto word = named_key(arg);
            if (!word) return bad("unknown key");
            out.push_back({atUs, ScriptAction::Kind::Keys, {*word}, {}, 0});
        } else if (cmd == "type") {
            auto words = typed_text(arg);
            if (!words || words->empty()) return bad("text with a character no key gives");
            out.push_back({atUs, ScriptAction::Kind::Keys, *words, {}, 0});
        } else if (cmd == "snap") {
            if (arg.empty()) return bad("snap needs a file name");
            out.push_back({atUs, ScriptAction::Kind::Snap, {}, arg, 0});
        } else if (cmd == "bot") {
            if (arg == "off") {
                out.push_back({atUs, ScriptAction::Kind::BotOff, {}, {}, 0});
            } else if (arg == "on" || arg.rfind("on ", 0) == 0) {
                uint64_t ms = 0;
                if (arg.size() > 2) {
                    auto n = number(arg.substr(3), 65535);
                    if (!n) return bad("bot on takes milliseconds");
                    ms = *n;
                }
                out.push_back({atUs, ScriptAction::Kind::BotOn, {}, {}, static_cast<uint16_t>(ms)});
            } else {
                return bad("bot on [MS] or bot off");
            }
        } else {
            return bad("unknown command");
        }
    }
    return true;
}
