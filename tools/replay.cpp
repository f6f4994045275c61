// ktotam-replay: runs the whole program on the headless backend from a script.
//
//   ktotam-replay [--dir DIR] [--time SECONDS] [--snap-dir DIR] [--limit MS] SCRIPT
//
// Script commands, one a line (blank lines and lines starting with # are skipped):
//   wait MS | key NAME | type TEXT | snap FILE | bot on [MS] | bot off
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/codepage.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tools/bot.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: ktotam-replay [--dir DIR] [--time SECONDS] [--snap-dir DIR] "
                         "[--limit MS] SCRIPT\n");
    return 2;
}

std::optional<uint64_t> number(const std::string& s) {
    if (s.empty() || s.size() > 18) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoull(s);
}

std::optional<uint16_t> named_key(const std::string& name) {
    for (const PlatformKeyName& key : PLATFORM_KEY_NAMES)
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
        i += utf8_decode(text.data() + i, text.size() - i, &cp);
        int code = cp866_from_unicode(cp);
        if (code <= 0) return std::nullopt;
        words.push_back(static_cast<uint16_t>(code));
    }
    return words;
}

struct Timeline {
    std::vector<std::pair<uint64_t, std::function<void()>>> actions;
};

// Turns the script into actions at virtual times; an error names its line.
bool parse_script(const std::string& path, const std::string& snapDir, Timeline& out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return false;
    }
    std::string line;
    int lineNo = 0;
    uint64_t at = 0;
    auto bad = [&](const char* why) {
        std::fprintf(stderr, "%s:%d: %s: %s\n", path.c_str(), lineNo, why, line.c_str());
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t space = line.find(' ');
        std::string cmd = line.substr(0, space);
        std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
        if (cmd == "wait") {
            auto ms = number(arg);
            if (!ms) return bad("wait needs milliseconds");
            at += *ms * 1000;
        } else if (cmd == "key") {
            auto word = named_key(arg);
            if (!word) return bad("unknown key");
            out.actions.emplace_back(at, [w = *word] { headless_push_key(w); });
        } else if (cmd == "type") {
            auto words = typed_text(arg);
            if (!words || words->empty()) return bad("text with a character no key gives");
            out.actions.emplace_back(at, [ws = *words] {
                for (uint16_t w : ws) headless_push_key(w);
            });
        } else if (cmd == "snap") {
            if (arg.empty()) return bad("snap needs a file name");
            std::string file = (std::filesystem::path(snapDir) / arg).string();
            out.actions.emplace_back(at, [file] {
                if (!headless_snap(file.c_str()))
                    std::fprintf(stderr, "ktotam-replay: cannot write %s\n", file.c_str());
            });
        } else if (cmd == "bot") {
            if (arg == "off") {
                out.actions.emplace_back(at, [] { bot_off(); });
            } else if (arg == "on" || arg.rfind("on ", 0) == 0) {
                uint64_t ms = 0;
                if (arg.size() > 2) {
                    auto n = number(arg.substr(3));
                    if (!n || *n > 65535) return bad("bot on takes milliseconds");
                    ms = *n;
                }
                out.actions.emplace_back(at, [ms] { bot_on(static_cast<uint16_t>(ms)); });
            } else {
                return bad("bot on [MS] or bot off");
            }
        } else {
            return bad("unknown command");
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = ".", snapDir = ".", script;
    int64_t startTime = 0;
    uint64_t limitMs = 3600000;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (a == "--dir" || a == "--snap-dir" || a == "--time" || a == "--limit") {
            auto v = value();
            if (!v) return usage();
            if (a == "--dir")
                dir = *v;
            else if (a == "--snap-dir")
                snapDir = *v;
            else {
                auto n = number(*v);
                if (!n) return usage();
                if (a == "--time")
                    startTime = static_cast<int64_t>(*n);
                else
                    limitMs = *n;
            }
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else if (script.empty()) {
            script = a;
        } else {
            return usage();
        }
    }
    if (script.empty()) return usage();
    snapDir = std::filesystem::absolute(snapDir).string();
    Timeline timeline;
    if (!parse_script(script, snapDir, timeline)) return 2;
    if (chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "ktotam-replay: cannot enter %s\n", dir.c_str());
        return 2;
    }

    headless_reset(startTime);
    headless_set_exit_throws(true);
    headless_set_limit(limitMs * 1000);
    bot_reset();
    headless_set_observer(bot_observe);
    for (auto& [at, action] : timeline.actions) headless_at(at, action);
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
