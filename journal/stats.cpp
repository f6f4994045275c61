// SPDX-License-Identifier: GPL-3.0-or-later
// The summary as text for the terminal.
#include "journal/stats.h"

#include "local_time.h"
#include "mode_names.h"
#include "sys/services.h"

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using nlohmann::json;

namespace {

// The fixed words of the summary in one language. stats_text picks one of the two tables below by
// reference and takes its labels from there. Both tables are filled by position, so a field added
// or moved here must be added or moved in both of them. Three members are themselves printf
// formats: skipped takes three ints, player takes one string, and the order of those arguments is
// set by the calls in stats_text.
struct Words {
    const char* title;
    const char* none;
    const char* skipped;
    const char* lastGames;
    const char* modes;
    const char* const* modeNames; // five, by mode number
    const char* games;
    const char* best;
    const char* hardest;
    const char* errors;
    const char* median;
    const char* confusions;
    const char* trend;
    const char* week;
    const char* earlier;
    const char* accuracy;
    const char* meanScore;
    const char* endings[3]; // won, backspace, quit
    const char* record;
    const char* practice;
    const char* ms;      // the unit of the times
    const char* noData;  // where there is nothing to show
    const char* player;  // "Player: %s"
    const char* unnamed; // the heading of the games kept without a name
};

constexpr Words ENGLISH = {
    "«Кто там?» practice journal",
    "No games in the journal yet.",
    "Lines passed over: %d damaged, %d foreign, %d cut short.",
    "Last games",
    "Games and best scores by mode",
    MODE_NAMES_ENGLISH,
    "games",
    "best",
    "The ten hardest characters",
    "wrong",
    "median",
    "Most frequent confusions (expected → typed)",
    "Trend",
    "last 7 days",
    "before",
    "let in",
    "mean score",
    {"won", "Backspace", "quit"},
    "record",
    "practice",
    "ms",
    "no data",
    "Player: %s",
    "Games without a player's name",
};

constexpr Words RUSSIAN = {
    "Дневник «Кто там?»",
    "В дневнике пока нет игр.",
    "Пропущено строк: повреждённых %d, чужих %d, оборванных %d.",
    "Последние игры",
    "Игры и лучшие очки по режимам",
    MODE_NAMES_RUSSIAN,
    "игр",
    "лучший",
    "Десять самых трудных знаков",
    "ошибок",
    "медиана",
    "Частые путаницы (нужно → нажато)",
    "Как идут дела",
    "последние 7 дней",
    "раньше",
    "впущено",
    "средние очки",
    {"победа", "прервана", "выход"},
    "рекорд",
    "тренировка",
    "мс",
    "нет данных",
    "Игрок: %s",
    "Игры без имени игрока",
};

// The attribute makes the compiler check arguments against literal formats. Formats taken from
// Words are chosen at run time, so their placeholders must be kept equal in both languages by
// hand.
std::string printf_string(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printf_string(const char* format, ...) {
    // One call yields at most 511 bytes: vsnprintf cuts what is longer and still ends it with a
    // zero. The limit is in bytes, so Russian letters use it up twice as fast as Latin ones.
    char buf[512];
    va_list args;
    va_start(args, format);
    // The analyzer loses va_start's effect here and reports the list as uninitialised.
    std::vsnprintf(buf, sizeof buf, format, args); // NOLINT(clang-analyzer-valist.Uninitialized)
    va_end(args);
    return buf;
}

int ending_index(const std::string& ended) {
    // The result indexes Words::endings. Any ending other than the two named counts as quit, so
    // the index stays within 0 to 2.
    return ended == "won" ? 0 : ended == "backspace" ? 1 : 2;
}

// "2026-12-25T09:30:00Z" as the local date and time, "2026-12-25 12:30".
std::string local_time(const std::string& iso) {
    int y, mo, d, h, mi, s;
    // All six numbers must be read, otherwise the text is handed back as it came. The closing Z is
    // not part of sscanf's count, so its absence goes unnoticed.
    if (std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%dZ", &y, &mo, &d, &h, &mi, &s) != 6) return iso;
    using namespace std::chrono;
    // The calendar arithmetic counts days from the epoch in UTC; mktime would take the fields for
    // local time and shift the result by the zone's offset.
    sys_days day{year{y} / mo / d};
    auto t = static_cast<std::time_t>(
        (seconds{day.time_since_epoch()} + hours{h} + minutes{mi} + seconds{s}).count());
    std::tm local{};
    if (!journal_local_time(t, &local)) return iso;
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return buf;
}

// The text filled with spaces to width characters (not bytes: Russian letters take two).
std::string padded(const std::string& text, size_t width) {
    size_t chars = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    // A text that fills the width or exceeds it still gets one space, so the next column never
    // sticks to it. With width 22 a name of 9 characters gets 13 spaces, one of 25 gets a single
    // one.
    return chars >= width ? text + " " : text + std::string(width - chars, ' ');
}

// A blank line and a heading. (Appended piece by piece: GCC 12 at -O3 takes a literal added to
// a std::string for an overlapping copy.)
void heading(std::string& out, const char* text) {
    out += '\n';
    out += text;
    out += '\n';
}

// A string of the journal as the terminal may show it: control characters (C0, DEL and C1,
// which would make escape sequences) written as \xHH or \u00HH instead.
std::string shown(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // After the last byte next is 0, which lies outside the C1 range, so a C2 at the very end
        // is copied as it is and nothing past the text is read.
        auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // Tabs and line breaks fall here too, so a name cannot break its row: the byte 1B comes
        // out as the four characters \x1B.
        if (c < 0x20 || c == 0x7F) {
            out += printf_string("\\x%02X", c);
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += printf_string("\\u%04X", next);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string milliseconds(int ms, const char* unit) {
    // A negative time is the -1 that median gives for no reactions, and shows as a dash without
    // the unit.
    return ms < 0 ? "—" : printf_string("%d %s", ms, unit);
}

} // namespace

bool locale_is_russian() {
    return sys_language_is_russian();
}

std::string stats_text(const json& s, bool russian) {
    const Words& w = russian ? RUSSIAN : ENGLISH;
    std::string out = w.title;
    out += '\n';
    // A summary with "players" is only a wrapper: each element is a whole summary, rendered by the
    // recursive call. Nothing else of the wrapper is read, its own counts included.
    if (s.contains("players")) {
        // Each player apart, one after another, every one under the name's heading.
        for (const json& one : s["players"]) {
            std::string part = stats_text(one, russian);
            out += '\n';
            // The recursive text begins with the title line, which already stands at the top, so
            // everything up to and including its first line break is dropped.
            out += part.substr(part.find('\n') + 1);
        }
        return out;
    }
    if (s.contains("player")) {
        // A "player" that is present but not a string, such as null, stands for the games without
        // a name. A real name goes through shown before it reaches the terminal.
        out += s["player"].is_string()
                   ? printf_string(w.player, shown(s["player"].get<std::string>()).c_str())
                   : std::string(w.unnamed);
        out += '\n';
    }
    // s is const, so operator[] cannot add a missing key and a key read this way must exist; the
    // counts inside are read with value and may be absent, then counting as 0.
    const json& skipped = s["skipped"];
    int damaged = skipped.value("damaged", 0), foreign = skipped.value("foreign", 0),
        truncated = skipped.value("truncated", 0);
    // Without games the function ends here, before the lists and the trend are read, but still
    // reports the lines passed over.
    if (s.value("games", int64_t{0}) == 0) {
        out += w.none;
        out += '\n';
        if (damaged + foreign + truncated)
            heading(out, printf_string(w.skipped, damaged, foreign, truncated).c_str());
        return out;
    }

    heading(out, w.lastGames);
    for (const json& g : s["recent"]) {
        // Modes count from 1 and modeNames from 0, hence the minus one; a mode outside 1 to 5
        // would read past the table. The last four strings come in pairs, a comma and a word, both
        // empty when the flag is off.
        out += printf_string(
            "  %s  %s %5d  %2d/%-2d  %s%s%s%s%s\n",
            local_time(g["started"].get<std::string>()).c_str(),
            padded(w.modeNames[g["mode"].get<int>() - 1], 22).c_str(), g["score"].get<int>(),
            g["caught"].get<int>(), g["missed"].get<int>(),
            w.endings[ending_index(g["ended"].get<std::string>())],
            g["record"].get<bool>() ? ", " : "", g["record"].get<bool>() ? w.record : "",
            g["practice"].get<bool>() ? ", " : "", g["practice"].get<bool>() ? w.practice : "");
    }

    heading(out, w.modes);
    for (const json& m : s["modes"]) {
        // The summary carries a row for each of the five modes, played or not; the unplayed ones
        // are left out here.
        if (m["games"].get<long long>() == 0) continue;
        out += printf_string("  %s %s: %lld, %s: %lld\n",
                             padded(w.modeNames[m["mode"].get<int>() - 1], 22).c_str(), w.games,
                             m["games"].get<long long>(), w.best, m["best"].get<long long>());
    }

    // The list is empty when no character ever went wrong, and then the heading is left out with
    // it.
    if (!s["hardest"].empty()) {
        heading(out, w.hardest);
        for (const json& h : s["hardest"])
            out += printf_string("  %s  %s: %3.0f%%  %s: %s\n",
                                 shown(h["char"].get<std::string>()).c_str(), w.errors,
                                 100 * h["error_rate"].get<double>(), w.median,
                                 milliseconds(h["median_ms"].get<int>(), w.ms).c_str());
    }

    if (!s["confusions"].empty()) {
        heading(out, w.confusions);
        for (const json& c : s["confusions"])
            out += printf_string(
                "  %s → %s ×%lld\n", shown(c["expected"].get<std::string>()).c_str(),
                shown(c["typed"].get<std::string>()).c_str(), c["count"].get<long long>());
    }

    heading(out, w.trend);
    // Each pair joins a key of the JSON, the same in both languages, with its translated label.
    for (auto [key, label] : {std::pair{"week", w.week}, {"earlier", w.earlier}}) {
        const json& t = s["trend"][key];
        if (t["games"].get<long long>() == 0) {
            // No games then: nothing to compare, rather than a share of 0%.
            out += printf_string("  %s %s: 0, %s\n", padded(label, 18).c_str(), w.games, w.noData);
            continue;
        }
        // Accuracy is a share from 0 to 1, printed as a whole percentage: 0.875 shows as 88%.
        out += printf_string("  %s %s: %lld, %s: %.0f%%, %s: %s, %s: %.0f\n",
                             padded(label, 18).c_str(), w.games, t["games"].get<long long>(),
                             w.accuracy, 100 * t["accuracy"].get<double>(), w.median,
                             milliseconds(t["median_ms"].get<int>(), w.ms).c_str(), w.meanScore,
                             t["mean_score"].get<double>());
    }
    if (damaged + foreign + truncated)
        heading(out, printf_string(w.skipped, damaged, foreign, truncated).c_str());
    return out;
}
