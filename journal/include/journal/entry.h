// SPDX-License-Identifier: GPL-3.0-or-later
// One game as the journal keeps it, and its line of JSON.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The journal's file, beside the record file.
constexpr const char* JOURNAL_FILE = "ktotam-journal.jsonl";
// The version of the lines this program writes; lines of another version are foreign.
constexpr int JOURNAL_VERSION = 1;

// What one character did in one game.
struct CharacterLog {
    int64_t shown = 0;                       // visitors carrying it that reached the door
    int64_t caught = 0;                      // let in
    int64_t missed = 0;                      // taken away
    std::vector<int> reactionMs;             // door to the right key, one for each visitor let in
    std::map<std::string, int64_t> confused; // wrong keys typed while it waited (UTF-8) -> count
};

struct JournalEntry {
    int64_t started = 0; // calendar time, seconds since 1970
    int seconds = 0;     // how long the game lasted on the game's clock
    int mode = 0;        // 1..5
    int caught = 0;      // visitors let in
    int missed = 0;      // visitors taken away
    int wrong = 0;       // the game's own count of frames that ended with a wrong key
    int keystrokesWrong = 0;
    int score = 0;
    bool record = false;
    std::string ended; // "won", "backspace", "quit"
    bool practice = false;
    std::string player;                        // who played; "" for a game without a name
    std::map<std::string, CharacterLog> chars; // by the character as UTF-8
    // A lesson game: the characters in play at its end (UTF-8, in the order they joined), and
    // the last visitors of that set, oldest first (ms to the right key, -1 taken away).
    std::optional<std::string> lesson;
    std::vector<int> lessonRecent;
};

// Whether a player's name can be kept in the journal: 1 to PLAYER_NAME_MAX characters of
// UTF-8, none of them a control character (it is shown in terminals and pages as it is).
constexpr size_t PLAYER_NAME_MAX = 40;
bool player_name_ok(std::string_view name);

// ISO 8601 in UTC ("2026-12-25T09:30:00Z"), and back; nullopt for a text that is none (a day
// past its month's end, a leap second, a year before 1970 or past 9999).
std::string iso_time(int64_t seconds);
std::optional<int64_t> parse_iso_time(const std::string& text);

// The entry as one line of JSON, without the line break.
std::string entry_line(const JournalEntry& entry);
void to_json(nlohmann::json& j, const JournalEntry& entry);
// An entry of this version read back; nullopt for anything else (another version, a field
// missing or of the wrong kind, numbers out of their range). With totals, the characters' counts
// may be any count (as a line of totals has them), those past COUNT_MAX read as COUNT_MAX.
std::optional<JournalEntry> entry_from_json(const nlohmann::json& j, bool totals = false);

// What a line of the journal is.
enum class LineKind { GAME, OTHER, DAMAGED }; // OTHER: JSON, but no game of this version
// Reads one line (without its line break); out is set for a game.
LineKind read_entry_line(std::string_view line, JournalEntry& out);

// The UTF-8 of a code page 866 character (utf8_encode of its code point).
std::string character_utf8(uint8_t cp866);
