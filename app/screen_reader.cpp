// SPDX-License-Identifier: GPL-3.0-or-later
// What the page's screen reader hears: each screen's text as it appears, read back from the
// texts the game draws that stand on the display (ShownText), the words of each title page as
// it comes up, and in a game a short line for the character at the door and for each visitor
// let in, from the game's events. The game knows nothing of it: it learns the texts from the
// kit's text observer and the events from the game's observer (handed on first to whoever
// listened before), and the browser backend calls it after each new picture.
#include "app/screen_reader.h"

#include <iterator>
#include <string>

#include "game/observer.h"
#include "gfx/display.h"
#include "gfx/shown_text.h"
#include "gfx/text.h"
#include "platform/codepage.h"
#include "platform/web_page.h"

namespace {

struct Spoken {
    ShownText shown;
    std::string said; // the screen's text last read out
    int letIn = 0;    // visitors let in this game
    // Who listened to the game before (the journal, the sound).
    GameObserver before = nullptr;
};

Spoken spoken;

// Black ink is the game scene's: the visitors' signs, the balloons. Those move with the actors
// and would be read at every step; the game's events tell them once.
void cell_drawn(Surface surface, int x, int y, uint8_t code, uint16_t colour) {
    if ((colour & 0xFF) != 0) spoken.shown.drawn(surface, x, y, code, colour);
}

void picture_shown() {
    std::string text = spoken.shown.lines(screen);
    if (text == spoken.said) return;
    spoken.said = text;
    if (!text.empty()) web_say(text.c_str(), WebLine::SCREEN);
}

// The words of each title page, as its art draws them (assets/title/pages.cpp): the pages
// are pictures, so their words come from here; the page up comes from the game's events.
constexpr const char* TITLE_WORDS[] = {
    "Кто там?\nклавиатурный\nтренажер",
    "Подождите...\nИдет загрузка игры",
    "КАК ИГРАТЬ\nК двери дома идут\nгости. У каждого\nв руках буква или\nзнак.\n"
    "Нажмите клавишу с\nэтим знаком, пока\nловец не добежал\nдо двери, и гость\n"
    "войдет в дом.\nНажмите Enter",
    "СЧЕТ\nИгра считает:\nвпущенных гостей\nупущенных гостей\nневерные нажатия\nклавиш.\n"
    "Впустите в дом\n39 гостей - и вы\nпобедили!\nНажмите Enter",
    "КЛАВИШИ\nBackspace\nзакончить игру.\nEsc\nпредложит выйти\nиз игры.\nУдачи!\n"
    "Нажмите Enter",
};

std::string character(uint8_t code) {
    char utf8[5] = {};
    utf8_encode(cp866_to_unicode(code), utf8);
    return utf8;
}

void game_event(const GameEvent& e) {
    if (spoken.before) spoken.before(e);
    std::string line;
    switch (e.kind) {
    case GameEventKind::START:
        spoken.letIn = 0;
        break;
    case GameEventKind::AT_DOOR:
        line = "У двери «" + character(e.character) + "»";
        break;
    case GameEventKind::LET_IN:
        line = "Впущено: " + std::to_string(++spoken.letIn);
        break;
    case GameEventKind::TITLE_PAGE:
        if (e.page < std::size(TITLE_WORDS)) web_say(TITLE_WORDS[e.page], WebLine::SCREEN);
        break;
    default:
        break;
    }
    if (!line.empty()) web_say(line.c_str(), WebLine::GAME);
}

} // namespace

void speak_screens() {
    textCellObserver = cell_drawn;
    spoken.before = game_observer();
    set_game_observer(game_event);
    web_set_picture_listener(picture_shown);
}
