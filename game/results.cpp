// SPDX-License-Identifier: GPL-3.0-or-later
// The results screen: the score, the name for the record table, the table, and the question
// whether to play again.
#include "game/results.h"

#include <cstdio>
#include <cstring>

#include "game/catalogue.h"
#include "game/observer.h"
#include "game/scene.h"
#include "game/screens.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "sys/keyboard.h"
#include "sys/services.h"

namespace {

// Builds a starting entry with score 0 while compiling. The name is padded with dots to 13
// characters and the last byte stays zero from e{}: "Маша" becomes four letters and nine dots.
template <size_t N> constexpr RecordEntry holder(const Cp866Text<N>& name) {
    RecordEntry e{};
    size_t i = 0;
    for (; i < N && name.bytes[i]; ++i) e.name[i] = name.bytes[i];
    for (; i < 13; ++i) e.name[i] = '.';
    return e;
}

constexpr uint16_t NAME_COLOURS = 0x040C; // 12 on a background of 4

void draw_name(const char* field) {
    gfx_print_to(field, 20, 80, screen, NAME_COLOURS);
}

void show_result_texts(int16_t caught, int16_t score) {
    if (caught > WIN_AFTER) {
        say(cp866("Поздравляю!"), 30, 10, 12);
        say(cp866("Это славная победа."), 8, 20, 12);
    } else {
        say(cp866("Очень жаль!"), 30, 10, 12);
        say(cp866("Надо было доиграть."), 8, 20, 12);
    }
    say(cp866("Набрано очков:"), 12, 30, 12);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", score);
    say(digits, 130, 30, 11);
}

// The field comes in as 13 dots and a terminator, and p counts the characters typed so far. As p
// stops at 13, the terminator is never overwritten. Enter with nothing typed leaves the dots as
// the name.
void enter_name(char* field) {
    kbd_flush();
    say(cp866("А еще Вы попали"), 14, 40, 12);
    say(cp866("в таблицу рекордов!"), 2, 50, 12);
    say(cp866("Напишите свое имя"), 6, 60, 12);
    say(cp866("и нажмите Enter:"), 12, 70, 12);
    draw_name(field);
    int p = 0;
    for (;;) {
        auto key = static_cast<uint8_t>(kbd_read() & 0xFF);
        if (key == KEY_BACKSPACE) {
            // The dot goes back in place of the letter, so the field keeps its full length.
            if (p > 0) field[--p] = '.';
        } else if (key == KEY_ESC) {
            // If the dialog returns, typing goes on with the field and p unchanged.
            confirm_quit();
        } else if (key != KEY_ENTER && p < 13) {
            field[p++] = static_cast<char>(key);
        }
        draw_name(field);
        if (key == KEY_ENTER) return;
    }
}

void show_table() {
    // Rows lie 11 pixels apart: position 1 at y 10, position 13 at 10 + 11 * 12 = 142.
    for (int k = 1; k <= RECORDS; ++k) {
        char line[64];
        format_record_line(k, line, sizeof line);
        gfx_print_to(line, 2, static_cast<int16_t>(10 + 11 * (k - 1)), screen, 12, 10);
    }
}

int16_t ask_play_again() {
    uint16_t idle = 0;
    uint8_t key = 0;
    say(cp866("Сыграем  еще  раз ?"), 8, 40, 12);
    say(cp866(" (нажмите Д или Н)"), 8, 50, 12);
    say(cp866("Да"), 50, 65, 12);
    say(cp866("Нет"), 90, 65, 12);
    for (;;) {
        // The key is read only when one is waiting, so the loop keeps reaching idle_pass, which
        // plays the idle animation once its counter has passed 50000.
        if (kbd_peek() != 0) key = static_cast<uint8_t>(kbd_read() & 0xFF);
        if (kbd_is_yes(key) || kbd_is_no(key)) {
            bool yes = kbd_is_yes(key);
            if (yes)
                say(cp866("Да"), 50, 65, 14);
            else
                say(cp866("Нет"), 90, 65, 14);
            sys_delay(900);
            gfx_fade_to(blackPalette);
            return yes ? 1 : 0;
        }
        idle_pass(idle);
    }
}

} // namespace

// These entries stand until a record file is read. Their scores are all 0, so at first any score
// above 0 qualifies.
RecordEntry recordTable[RECORDS] = {
    holder(cp866("Маша")),          holder(cp866("Петя")),     holder(cp866("Дед Мороз")),
    holder(cp866("Алена")),         holder(cp866("Колобок")),  holder(cp866("Вовка")),
    holder(cp866("Снегурочка")),    holder(cp866("Буратино")), holder(cp866("Танечка")),
    holder(cp866("Чебурашка")),     holder(cp866("Незнайка")), holder(cp866("Гена")),
    holder(cp866("Кот Матроскин")),
};

const char nameTemplate[14] = ".............";

// In mode 1, 30 caught, 4 missed and 7 wrong keys give 16 * 30 - 22 * 4 - 7 = 385. A mode outside
// 1 to 5 scores 0, which never enters the table.
int16_t game_score(uint16_t mode, int16_t caught, int16_t misses, int16_t wrongKeys) {
    static const int WEIGHTS[5][2] = {{16, 22}, {14, 20}, {28, 30}, {20, 22}, {18, 20}};
    if (mode < 1 || mode > 5) return 0;
    const int* w = WEIGHTS[mode - 1];
    // Only the low 16 bits are kept: a result of 33600 turns into -31936 and so ends as 0.
    auto score =
        static_cast<int16_t>(static_cast<uint16_t>(w[0] * caught - w[1] * misses - wrongKeys));
    return score < 0 ? int16_t{0} : score;
}

// Looking at the last place is enough because the table runs from the highest score down. A tie
// with the last place qualifies.
bool score_qualifies(int16_t score) {
    return score != 0 && score >= recordTable[RECORDS - 1].score;
}

// The last entry is dropped without a check, so the caller makes sure the score qualifies. The new
// one then climbs past each score not greater than its own: 40 put into 50, 40, 40, 20 takes
// second place, above the older equals, and the 20 is lost.
void insert_record(int16_t score, const char* name) {
    RecordEntry fresh = recordTable[RECORDS - 1];
    fresh.score = score;
    std::snprintf(fresh.name, sizeof fresh.name, "%s", name);
    recordTable[RECORDS - 1] = fresh;
    for (int k = RECORDS - 2; k >= 0; --k) {
        if (recordTable[k].score > score) break;
        recordTable[k + 1] = recordTable[k];
        recordTable[k] = fresh;
    }
}

// A record is 14 bytes of name, then the score, low byte first. Input that ends early, even inside
// a record, changes just the bytes it covers, and the rest of the table stays as it was.
void table_from_bytes(const uint8_t* bytes, size_t count) {
    if (count > RECORDS * RECORD_BYTES) count = RECORDS * RECORD_BYTES;
    for (size_t i = 0; i < count; ++i) {
        RecordEntry& e = recordTable[i / RECORD_BYTES];
        size_t at = i % RECORD_BYTES;
        if (at < 14) {
            e.name[at] = static_cast<char>(bytes[i]);
        } else {
            auto s = static_cast<uint16_t>(e.score);
            // Each byte replaces its own half of the score and keeps the other: 0x81, then 0x01,
            // make 0x0181, or 385.
            s = at == 14 ? static_cast<uint16_t>((s & 0xFF00) | bytes[i])
                         : static_cast<uint16_t>((s & 0x00FF) | (bytes[i] << 8));
            e.score = static_cast<int16_t>(s);
        }
    }
}

// The reverse of table_from_bytes. The caller provides room for RECORDS * RECORD_BYTES bytes.
void table_to_bytes(uint8_t* out) {
    for (int k = 0; k < RECORDS; ++k) {
        uint8_t* r = out + static_cast<size_t>(k) * RECORD_BYTES;
        std::memcpy(r, recordTable[k].name, sizeof recordTable[k].name);
        auto s = static_cast<uint16_t>(recordTable[k].score);
        r[14] = static_cast<uint8_t>(s & 0xFF);
        r[15] = static_cast<uint8_t>(s >> 8);
    }
}

void format_record_line(int position, char* out, size_t size) {
    const RecordEntry& e = recordTable[position - 1];
    // A name loaded from a file may have no terminator, so at most 13 characters are copied and
    // the zero is added here.
    char name[14];
    size_t n = 0;
    while (n < 13 && e.name[n]) name[n] = e.name[n], ++n;
    name[n] = 0;
    std::snprintf(out, size, "%2d %13s @1%03d", position, name, e.score);
}

void read_record_file() {
    char path[4096];
    if (!sys_record_path(RECORD_FILE, path, sizeof path)) return;
    Stream* f = sys_fopen(path, "rb");
    if (!f) return;
    uint8_t bytes[RECORDS * RECORD_BYTES];
    // With an element size of 1 the result counts bytes, so a short file still loads as far as it
    // goes.
    size_t got = sys_fread(bytes, 1, sizeof bytes, f);
    sys_fclose(f);
    table_from_bytes(bytes, got);
}

// Writes the table in memory over the whole file, without merging in what the file holds as
// save_record does.
void save_record_file() {
    uint8_t bytes[RECORDS * RECORD_BYTES];
    table_to_bytes(bytes);
    char path[4096];
    // The player's data folder may not exist before the first record.
    if (sys_record_path(RECORD_FILE, path, sizeof path) && sys_make_folders_for(path))
        sys_replace_file(path, bytes, sizeof bytes);
}

namespace {

// Passed through sys_update_file to merge_record, which reports back in the two flags.
struct NewRecord {
    int16_t score;
    const char* name;
    bool merged;  // the table was built on the file as another game may have left it
    bool entered; // and the record went into it
};

// Under the record file's lock: the table as the file holds it now, with the new record put in
// where it belongs, unless the records saved meanwhile by other games are all better.
long merge_record(uint8_t* bytes, size_t, long got, void* context) {
    auto* r = static_cast<NewRecord*>(context);
    r->merged = true;
    if (got > 0) table_from_bytes(bytes, static_cast<size_t>(got));
    // The table now holds the file's records, and entered stays false, so save_record returns
    // false.
    if (!score_qualifies(r->score)) return -1;
    insert_record(r->score, r->name);
    r->entered = true;
    table_to_bytes(bytes);
    return static_cast<long>(RECORDS * RECORD_BYTES);
}

} // namespace

bool save_record(int16_t score, const char* name) {
    uint8_t bytes[RECORDS * RECORD_BYTES];
    NewRecord r{score, name, false, false};
    char path[4096];
    if (!sys_record_path(RECORD_FILE, path, sizeof path)) {
        insert_record(score, name);
        return false; // said already
    }
    // If the folders cannot be made, merge_record does not run and merged stays false. That flag
    // decides whether the record is still to be inserted below; without it a merged record could
    // go in twice.
    bool saved =
        sys_make_folders_for(path) && sys_update_file(path, bytes, sizeof bytes, merge_record, &r);
    // Not saved: the table in memory holds the record all the same, and the player is told.
    if (!r.merged) insert_record(score, name);
    if (!saved) sys_report_not_kept("the record", path, "рекорд не сохранён");
    return saved && r.entered;
}

int16_t show_results(int16_t caught) {
    char field[14];
    std::memcpy(field, nameTemplate, sizeof field);
    // Read before the score is judged, so that it is measured against the saved records.
    read_record_file();

    gfx_copy_screen(titleBackdrop, screen);
    gfx_draw_to(PANEL_X, PANEL_Y, panelFrames[0], screen, 0);
    gfx_fade_to(titlePalette);
    sys_delay(500);
    gfx_restore(titleBackdrop);
    gfx_draw(PANEL_X, PANEL_Y, panelFrames[0], 0);
    gfx_present();

    int16_t score = game_score(gameMode, caught, missCount, wrongKeyCount);
    // Frames 0 to 4 of both panel and figure; the figure then returns to frame 0 on its own.
    panel_sequence(0, 1, 0, 1);
    figure_gesture_back();
    show_result_texts(caught, score);
    if (score_qualifies(score)) {
        enter_name(field);
        // Each step redraws the backdrop, which wipes the texts written straight to the screen and
        // clears the way for the table.
        panel_sequence(4, -1, 0, 1);
        // Drops keys struck during the animation, which could otherwise dismiss the table at once.
        kbd_flush();
        // The record is inserted as it is saved: into the table the file holds at that moment,
        // which another game on the same folder may have changed since this screen read it.
        bool kept = save_record(score, field);
        observe({.kind = GameEventKind::RECORD, .record = kept});
        show_table();
        kbd_read();
        // Brings the panel back empty for the question. Without a record the result texts stay,
        // and the question fits below them.
        panel_sequence(0, 1, 4, -1);
    } else {
        observe({.kind = GameEventKind::RECORD, .record = false});
    }
    return ask_play_again();
}
