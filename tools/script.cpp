// SPDX-License-Identifier: GPL-3.0-or-later
// ktotam-replay's script.
#include "tools/script.h"

#include <optional>

#include "platform/codepage.h"
#include "platform/platform.h"
#include "tools/script_keys.h"

namespace {

// The table's names are tried first; otherwise the name must be one UTF-8 character that code page
// 866 has, so "Enter" gives KEYWORD_ENTER and "a" gives 0x61.
std::optional<uint16_t> named_key(const std::string& name) {
    for (const ScriptKeyName& key : SCRIPT_KEY_NAMES)
        if (name == key.name) return key.word;
    uint32_t cp;
    size_t len = utf8_decode(name.data(), name.size(), &cp);
    // A length short of the whole name means more characters follow: "ab" decodes to length 1 of 2
    // and is refused.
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
        // A length of 0 must end the loop here, since i would never move on.
        if (len == 0) return std::nullopt;
        i += len;
        int code = cp866_from_unicode(cp);
        if (code <= 0) return std::nullopt;
        words.push_back(static_cast<uint16_t>(code));
    }
    return words;
}

} // namespace

// Actions are appended as their lines are read, so after a false return out still holds those
// before the bad line.
bool parse_script(std::istream& in, const std::string& name, std::vector<ScriptAction>& out,
                  std::string& error) {
    std::string line;
    int lineNo = 0;
    // Only wait moves this clock: "wait 500", "key a", "wait 250", "key b" puts the keys at 500000
    // and 750000 microseconds.
    uint64_t atMs = 0;
    auto bad = [&](const char* why) {
        error = name + ":" + std::to_string(lineNo) + ": " + why + ": " + line;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // getline leaves the carriage return of a CRLF line, and "Enter\r" would match no key
        // name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t space = line.find(' ');
        std::string cmd = line.substr(0, space);
        // Only the first space separates, so further spaces belong to the argument and are typed
        // by type.
        std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
        uint64_t atUs = atMs * 1000;
        if (cmd == "wait") {
            auto ms = decimal_number(arg, UINT64_MAX);
            if (!ms) return bad("wait needs milliseconds");
            // atMs never passes LONGEST_RUN_MS, so this subtraction cannot wrap, as atMs + *ms
            // could for a huge wait.
            if (*ms > LONGEST_RUN_MS - atMs) return bad("wait beyond what the virtual clock holds");
            atMs += *ms;
        } else if (cmd == "key") {
            auto word = named_key(arg);
            if (!word) return bad("unknown key");
            out.push_back({atUs, ScriptAction::Kind::Keys, {*word}, {}, 0});
        } else if (cmd == "type") {
            auto words = typed_text(arg);
            // Empty text comes back as an empty list, not as a failure, so it is refused here.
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
                    // In "on 250" the number starts at index 3; 65535 is the most botDelayMs can
                    // hold.
                    auto n = decimal_number(arg.substr(3), 65535);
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
