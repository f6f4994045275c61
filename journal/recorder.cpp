// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's ear on the game: events become one entry a game, appended as a line.
#include <algorithm>
#include <cstdlib>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "game/practice.h"
#include "game/results.h"
#include "journal/entry.h"
#include "journal/journal.h"
#include "journal/lessons.h"
#include "journal/summary.h"
#include "sys/keyboard.h"
#include "sys/services.h"

namespace {

// (The implicit copy of its arrays names a loop variable __i0, which the check takes for ours.)
struct Recorder { // NOLINT(bugprone-reserved-identifier)
    std::string path;
    bool listening = false;
    bool practice = false;
    std::string player;          // the name each game is kept under, "" for none
    bool practiceWanted = false; // practice from the next game on (journal_want_practice)
    std::vector<uint16_t> practiceWeights[5];
    bool lessons = false;
    bool lessonRead[5] = {}; // the journal read for the mode's lessons
    LessonProgress lesson[5];
    std::string lessonPlayer; // whose lessons those are
    bool playing = false;     // a game is on
    bool pending = false;     // a game is over, its results not yet
    JournalEntry entry;
    bool waiting = false; // a visitor is at the door
    int32_t doorTick = 0;
    bool exitHooked = false;
    std::string written; // the game's line as last written
};

// A page can be closed at any moment, without a word, also at the name entry: there the line
// is written as soon as the game is over, saying that no record was kept (none was, yet), and
// the record put into it once kept. Elsewhere the line waits for the results and is written
// whole.
#ifdef __EMSCRIPTEN__
constexpr bool LINE_AT_GAME_OVER = true;
#else
constexpr bool LINE_AT_GAME_OVER = false;
#endif

Recorder r;

// The journal's reading at the start, done beside the game once it shows its first screen, so
// that nothing of it holds the first window: the practice weights, then the fold of a journal
// grown long. What it found is taken by the game's own thread once it is done, at the first
// game's start at the latest (the weights are needed before its first draw).
struct Background {
    bool due = false;     // the reading waits for the game's first event
    bool running = false; // started, not yet taken
#ifndef __EMSCRIPTEN__
    std::thread worker;
#endif
    std::string path;
    bool fold = false;     // the fold to be made
    bool practice = false; // the weights to be read
    std::vector<uint16_t> weights[5];
    bool lessons = false; // where the lessons stand to be read, for player
    std::string player;
    LessonProgress lesson[5];
    bool foldFailed = false;
    std::string problem; // why the fold failed
};
Background bg;

void read_beside(Background& b) {
    if (b.practice) {
        JournalRead journal;
        if (!b.path.empty()) read_journal_file(b.path, journal);
        for (int mode = 1; mode <= 5; ++mode) b.weights[mode - 1] = practice_weights(journal, mode);
    }
    if (b.lessons) {
        JournalRead journal;
        if (!b.path.empty()) read_journal_file(b.path, journal);
        JournalRead theirs = games_of_player(journal, b.player);
        for (int mode = 1; mode <= 5; ++mode) b.lesson[mode - 1] = lesson_progress(theirs, mode);
    }
    if (b.fold && !b.path.empty() && !fold_journal_file(b.path)) {
        b.foldFailed = true;
        b.problem = sys_file_problem();
    }
}

void start_background() {
    if (!bg.due) return;
    bg.due = false;
    bg.running = true;
#ifndef __EMSCRIPTEN__
    bg.worker = std::thread(read_beside, std::ref(bg));
#else
    read_beside(bg);
#endif
}

// Waits for the reading beside the game and takes what it found; what had not started yet is
// left undone when drop.
void take_background(bool drop = false) {
    if (drop && bg.due) {
        bg.due = false;
        bg.practice = bg.fold = false;
    }
    start_background();
    if (!bg.running) return;
#ifndef __EMSCRIPTEN__
    bg.worker.join();
#endif
    bg.running = false;
    if (bg.practice) {
        for (int mode = 1; mode <= 5; ++mode) {
            set_practice_weights(static_cast<uint16_t>(mode), bg.weights[mode - 1]);
            r.practiceWeights[mode - 1] = bg.weights[mode - 1];
        }
        r.practice = true;
    }
    if (bg.lessons) {
        for (int mode = 1; mode <= 5; ++mode) {
            r.lesson[mode - 1] = bg.lesson[mode - 1];
            r.lessonRead[mode - 1] = true;
        }
        r.lessonPlayer = bg.player;
        bg.lessons = false;
    }
    if (bg.foldFailed)
        sys_report_not_kept("the fold of the journal's oldest games", bg.path.c_str(), nullptr,
                            bg.problem.c_str());
    bg.practice = bg.fold = bg.foldFailed = false;
}

// The reading to be done once the game shows itself.
void plan_background(const std::string& path, bool fold, bool practice) {
    if (bg.running || (bg.due && bg.path != path)) take_background();
    bg.path = path;
    bg.fold = bg.fold || fold;
    bg.practice = bg.practice || practice;
    bg.due = true;
}

void write_entry() {
    r.pending = false;
    r.playing = false;
    if (!r.listening || r.path.empty()) return;
    std::string line = entry_line(r.entry) + "\n";
    r.written = line;
    // A journal that cannot be written is no reason to stop a game: the entry is lost, and the
    // player is told so; the game goes on.
    if (!sys_make_folders_for(r.path.c_str()) ||
        !sys_append_file(r.path.c_str(), line.data(), line.size()))
        sys_report_not_kept("this game's journal line", r.path.c_str(),
                            "игра не записана в дневник");
}

// The line written at the game's end, now with its record kept: the last copy of it in the
// journal is put right.
void mark_record() {
    std::string was = r.written;
    r.entry.record = true;
    std::string now = entry_line(r.entry) + "\n";
    bool marked = sys_rewrite_file(r.path.c_str(), [&](const std::string& bytes, std::string& out) {
        size_t at = bytes.rfind(was);
        if (at == std::string::npos) return false;
        out = bytes;
        out.replace(at, was.size(), now);
        return true;
    });
    if (!marked) sys_report_not_kept("this game's record in its journal line", r.path.c_str());
}

void finish(const GameEvent& e) {
    r.entry.ended = e.ended == GameEnd::WON         ? "won"
                    : e.ended == GameEnd::BACKSPACE ? "backspace"
                                                    : "quit";
    r.entry.wrong = e.wrong;
    r.entry.score = e.score;
    if (r.lessons && r.entry.mode >= 1 && r.entry.mode <= 5) {
        r.entry.lesson = lesson_set(r.lesson[r.entry.mode - 1]);
        r.entry.lessonRecent = r.lesson[r.entry.mode - 1].recent;
    }
    // The calendar, not the game's clock: reading that would move a virtual one.
    r.entry.seconds = static_cast<int>(std::max<int64_t>(0, sys_time() - r.entry.started));
    r.waiting = false;
}

void at_exit() {
    take_background(true);
    if (r.pending) write_entry();
}

// What the title says of the games: the lesson of the game on, practice.
void show_games_kind(int mode) {
    std::string kind;
    if (r.lessons && mode >= 1 && mode <= 5) kind = lesson_title(r.lesson[mode - 1]);
    if (r.practice) kind += (kind.empty() ? "" : ", ") + std::string("тренировка");
    sys_show_games_kind(kind.c_str());
}

void load_practice(const std::string& path) {
    JournalRead journal;
    if (!path.empty()) read_journal_file(path, journal);
    for (int mode = 1; mode <= 5; ++mode) {
        r.practiceWeights[mode - 1] = practice_weights(journal, mode);
        set_practice_weights(static_cast<uint16_t>(mode), r.practiceWeights[mode - 1]);
    }
    r.practice = r.practiceWanted = true;
}

// The draws of a game of mode about to start: a lesson's characters only, practice weighted,
// or (neither asked for) the game's own, left alone.
void set_draws(int mode) {
    if (mode < 1 || mode > 5) return;
    if (r.practiceWanted != r.practice) {
        if (r.practiceWanted) {
            load_practice(r.path);
        } else {
            r.practice = false;
            clear_practice_weights();
        }
    }
    // Each player's lessons are their own.
    if (r.lessonPlayer != r.player) {
        for (bool& read : r.lessonRead) read = false;
        r.lessonPlayer = r.player;
    }
    if (r.lessons && !r.lessonRead[mode - 1]) {
        JournalRead journal;
        if (!r.path.empty()) read_journal_file(r.path, journal);
        r.lesson[mode - 1] = lesson_progress(games_of_player(journal, r.player), mode);
        r.lessonRead[mode - 1] = true;
    }
    const std::vector<uint16_t> none;
    const std::vector<uint16_t>& practiced = r.practice ? r.practiceWeights[mode - 1] : none;
    if (r.lessons)
        set_practice_weights(static_cast<uint16_t>(mode),
                             lesson_weights(r.lesson[mode - 1], practiced));
    else if (r.practice)
        set_practice_weights(static_cast<uint16_t>(mode), practiced);
    else
        set_practice_weights(static_cast<uint16_t>(mode), none);
    show_games_kind(mode);
}

// One visitor of a lesson game gone, let in after reaction_ms or taken away (-1): the next
// character may join, for the visitors still to come.
void lesson_visitor_gone(int reaction_ms) {
    int mode = r.entry.mode;
    if (!r.lessons || mode < 1 || mode > 5) return;
    LessonProgress& p = r.lesson[mode - 1];
    if (!lesson_visitor(p, reaction_ms)) return;
    const std::vector<uint16_t> none;
    set_practice_weights(static_cast<uint16_t>(mode),
                         lesson_weights(p, r.practice ? r.practiceWeights[mode - 1] : none));
    show_games_kind(mode);
}

} // namespace

std::string journal_beside(const std::string& record) {
    // The record file's name ends its path whatever the system's separator is ("\\" on
    // Windows, where a "/" search would put the journal in the current folder).
    std::string name = RECORD_FILE;
    if (record.size() >= name.size() &&
        record.compare(record.size() - name.size(), name.size(), name) == 0)
        return record.substr(0, record.size() - name.size()) + JOURNAL_FILE;
    size_t slash = record.rfind('/');
    return slash == std::string::npos ? JOURNAL_FILE : record.substr(0, slash + 1) + JOURNAL_FILE;
}

std::string journal_default_path() {
    char buf[4096];
    const char* kept = sys_record_path(RECORD_FILE, buf, sizeof buf);
    if (!kept) return ""; // no place for the records, none for the journal
    return journal_beside(kept);
}

void journal_start(const std::string& path) {
    bool hooked = r.exitHooked;
    r = Recorder{};
    r.path = path;
    r.exitHooked = hooked;
    r.listening = true;
    if (!path.empty()) plan_background(path, true, false);
    if (!r.exitHooked) r.exitHooked = std::atexit(at_exit) == 0;
    set_game_observer(journal_observe);
}

void journal_stop() {
    take_background(true);
    set_game_observer(nullptr);
    r.listening = false;
    r.pending = r.playing = false;
}

void journal_mark_practice(bool practice) {
    r.practice = r.practiceWanted = practice;
}

void journal_set_player(const std::string& name) {
    r.player = name;
}

const std::string& journal_player() {
    return r.player;
}

void journal_practice(const std::string& path) {
    // Until the weights are read the draws are the faithful ones; they are read before the
    // first game's first draw.
    plan_background(path, false, true);
    journal_mark_practice(true);
    show_games_kind(0);
}

void journal_want_practice(bool on) {
    r.practiceWanted = on;
}

void journal_lessons(bool on) {
    r.lessons = on;
    // Where the lessons stand is read beside the game, as the practice weights are, when the
    // journal's place is known; otherwise when the first lesson game starts.
    if (!on || r.path.empty()) return;
    plan_background(r.path, false, false);
    bg.lessons = true;
    bg.player = r.player;
}

void journal_observe(const GameEvent& e) {
    start_background();
    switch (e.kind) {
    case GameEventKind::START:
        take_background();
        // The place is looked up now, when the game has found its files and with them the
        // record file's place.
        if (r.path.empty()) r.path = journal_default_path();
        r.entry = JournalEntry{};
        r.entry.started = sys_time();
        r.entry.mode = e.mode;
        set_draws(e.mode);
        r.entry.practice = r.practice;
        r.entry.player = r.player;
        r.playing = true;
        r.pending = false;
        r.waiting = false;
        break;
    case GameEventKind::AT_DOOR:
        if (!r.playing) break;
        r.waiting = true;
        r.doorTick = e.tick;
        ++r.entry.chars[character_utf8(e.character)].shown;
        break;
    case GameEventKind::KEY:
        if (!r.playing || is_command_key(e.character) || e.character == e.target) break;
        ++r.entry.keystrokesWrong;
        if (r.waiting)
            ++r.entry.chars[character_utf8(e.target)].confused[character_utf8(e.character)];
        break;
    case GameEventKind::LET_IN: {
        if (!r.playing) break;
        CharacterLog& log = r.entry.chars[character_utf8(e.character)];
        ++log.caught;
        log.reactionMs.push_back(sys_ticks_to_ms(e.tick - r.doorTick));
        ++r.entry.caught;
        r.waiting = false;
        lesson_visitor_gone(log.reactionMs.back());
        break;
    }
    case GameEventKind::TAKEN:
        if (!r.playing) break;
        ++r.entry.chars[character_utf8(e.character)].missed;
        ++r.entry.missed;
        r.waiting = false;
        lesson_visitor_gone(-1);
        break;
    case GameEventKind::END:
        if (!r.playing) break;
        finish(e);
        r.playing = false;
        r.pending = true;
        r.written.clear();
        if (LINE_AT_GAME_OVER) write_entry();
        break;
    case GameEventKind::RECORD:
        if (!r.pending) {
            if (e.record && !r.written.empty() && r.listening) mark_record();
            r.written.clear();
            break;
        }
        r.entry.record = e.record;
        write_entry();
        break;
    case GameEventKind::QUIT:
        if (r.playing) {
            finish(e);
            write_entry();
        } else if (r.pending) {
            write_entry();
        }
        break;
    case GameEventKind::WALK:
    case GameEventKind::SHOWN:
    case GameEventKind::MENU:
    case GameEventKind::TITLE_PAGE:
        break;
    }
}
