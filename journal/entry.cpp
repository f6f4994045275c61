// SPDX-License-Identifier: GPL-3.0-or-later
// One game's line of JSON, written and read back.
#include "journal/entry.h"

#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "platform/codepage.h"

using nlohmann::json;

std::string iso_time(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return "1970-01-01T00:00:00Z";
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::optional<int64_t> parse_iso_time(const std::string& text) {
    int y, mo, d, h, mi, s;
    char z = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &y, &mo, &d, &h, &mi, &s, &z,
                    &used) != 7 ||
        z != 'Z' || static_cast<size_t>(used) != text.size())
        return std::nullopt;
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 ||
        s > 60 || h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    // Days from the civil date (the proleptic Gregorian calendar), as timegm would give them.
    int yy = mo <= 2 ? y - 1 : y;
    int era = yy / 400;
    int yoe = yy - era * 400;
    int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t days = int64_t{era} * 146097 + doe - 719468;
    return days * 86400 + h * 3600 + mi * 60 + s;
}

std::string character_utf8(uint8_t cp866) {
    uint32_t cp = cp866_to_unicode(cp866);
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

void to_json(json& j, const JournalEntry& e) {
    json chars = json::object();
    for (const auto& [c, log] : e.chars) {
        json confused = json::object();
        for (const auto& [typed, n] : log.confused) confused[typed] = n;
        chars[c] = {{"shown", log.shown},
                    {"caught", log.caught},
                    {"missed", log.missed},
                    {"reaction_ms", log.reactionMs},
                    {"confused", confused}};
    }
    j = {{"version", JOURNAL_VERSION},
         {"started", iso_time(e.started)},
         {"seconds", e.seconds},
         {"mode", e.mode},
         {"caught", e.caught},
         {"missed", e.missed},
         {"wrong", e.wrong},
         {"keystrokes_wrong", e.keystrokesWrong},
         {"score", e.score},
         {"record", e.record},
         {"ended", e.ended},
         {"practice", e.practice},
         {"chars", chars}};
}

std::string entry_line(const JournalEntry& entry) {
    json j = entry;
    // Characters outside UTF-8 never get in (they come from the code page), but a line must be
    // written whatever happens: replaced rather than thrown.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {

// A count: a whole number from 0 to the limit.
bool count_of(const json& j, const char* key, int& out, int64_t limit = 1000000) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    int64_t v = it->get<int64_t>();
    if (v < 0 || v > limit) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

std::optional<JournalEntry> entry_from_json(const json& j) {
    if (!j.is_object()) return std::nullopt;
    auto version = j.find("version");
    if (version == j.end() || !version->is_number_integer() ||
        version->get<int64_t>() != JOURNAL_VERSION)
        return std::nullopt;
    JournalEntry e;
    auto started = j.find("started");
    if (started == j.end() || !started->is_string()) return std::nullopt;
    auto t = parse_iso_time(started->get<std::string>());
    if (!t) return std::nullopt;
    e.started = *t;
    if (!count_of(j, "seconds", e.seconds, 86400 * 366) || !count_of(j, "mode", e.mode, 5) ||
        e.mode < 1 || !count_of(j, "caught", e.caught) || !count_of(j, "missed", e.missed) ||
        !count_of(j, "wrong", e.wrong) || !count_of(j, "keystrokes_wrong", e.keystrokesWrong) ||
        !count_of(j, "score", e.score, 65535))
        return std::nullopt;
    auto record = j.find("record");
    auto ended = j.find("ended");
    if (record == j.end() || !record->is_boolean() || ended == j.end() || !ended->is_string())
        return std::nullopt;
    e.record = record->get<bool>();
    e.ended = ended->get<std::string>();
    if (e.ended != "won" && e.ended != "backspace" && e.ended != "quit") return std::nullopt;
    auto practice = j.find("practice");
    if (practice != j.end()) {
        if (!practice->is_boolean()) return std::nullopt;
        e.practice = practice->get<bool>();
    }
    auto chars = j.find("chars");
    if (chars == j.end() || !chars->is_object()) return std::nullopt;
    for (const auto& [c, v] : chars->items()) {
        if (!v.is_object()) return std::nullopt;
        CharacterLog log;
        if (!count_of(v, "shown", log.shown) || !count_of(v, "caught", log.caught) ||
            !count_of(v, "missed", log.missed))
            return std::nullopt;
        auto reactions = v.find("reaction_ms");
        if (reactions == v.end() || !reactions->is_array()) return std::nullopt;
        for (const json& r : *reactions) {
            if (!r.is_number_integer() || r.get<int64_t>() < 0 || r.get<int64_t>() > 86400000)
                return std::nullopt;
            log.reactionMs.push_back(static_cast<int>(r.get<int64_t>()));
        }
        auto confused = v.find("confused");
        if (confused == v.end() || !confused->is_object()) return std::nullopt;
        for (const auto& [typed, n] : confused->items()) {
            if (!n.is_number_integer() || n.get<int64_t>() < 0 || n.get<int64_t>() > 1000000)
                return std::nullopt;
            log.confused[typed] = static_cast<int>(n.get<int64_t>());
        }
        e.chars[c] = std::move(log);
    }
    return e;
}
