// SPDX-License-Identifier: GPL-3.0-or-later
// Lessons: the order a mode's keyboard opens in, the rule that opens the next character, and
// where the journal says a player stands.
#include "journal/lessons.h"

#include <algorithm>
#include <cstring>

#include "game/state.h"
#include "gfx/cp866.h"
#include "totals.h"

namespace {

// The opening set is the home row, where the fingers rest (left hand, then right); then the
// keys the index fingers reach beside it, then the rows above and below, from the middle of
// the keyboard out, the two hands in turn. Symbols start from the digits the fingers reach
// straight up. The modes of both cases open the lower case first, then the capitals in the
// same order.
constexpr auto RUSSIAN = cp866("фываолджпрэенкгушцщйзхъмитьсбчюя");
constexpr auto LATIN = cp866("asdfjklgheirutywoqpvmcnxbz");
constexpr auto SYMBOLS = cp866("1234789056;',./-=[]\\`!@#$%^&*()_+:\"<>?{}|~");
constexpr auto RUSSIAN_BOTH = cp866("фываолджпрэенкгушцщйзхъмитьсбчюя"
                                    "ФЫВАОЛДЖПРЭЕНКГУШЦЩЙЗХЪМИТЬСБЧЮЯ");
constexpr auto LATIN_BOTH = cp866("asdfjklgheirutywoqpvmcnxbzASDFJKLGHEIRUTYWOQPVMCNXBZ");

constexpr const char* ORDERS[5] = {RUSSIAN, LATIN, SYMBOLS, RUSSIAN_BOTH, LATIN_BOTH};
constexpr int OPENING[5] = {8, 7, 8, 8, 7};

std::string utf8_of(std::string_view cp866_chars) {
    std::string out;
    for (char c : cp866_chars) out += character_utf8(static_cast<uint8_t>(c));
    return out;
}

} // namespace

std::string_view lesson_order(int mode) {
    return mode >= 1 && mode <= 5 ? std::string_view(ORDERS[mode - 1]) : std::string_view();
}

int lesson_opening(int mode) {
    return mode >= 1 && mode <= 5 ? OPENING[mode - 1] : 0;
}

LessonProgress lesson_progress(const JournalRead& journal, int mode) {
    LessonProgress p{mode, lesson_opening(mode), {}};
    std::string_view order = lesson_order(mode);
    for (auto e = journal.games.rbegin(); e != journal.games.rend(); ++e) {
        if (e->mode != mode || !e->lesson) continue;
        // A set the order does not start with is none this program wrote: passed over.
        int size = 0;
        std::string set;
        while (size < static_cast<int>(order.size()) && set.size() < e->lesson->size()) {
            set += character_utf8(static_cast<uint8_t>(order[static_cast<size_t>(size)]));
            ++size;
        }
        if (set != *e->lesson || size < p.size) continue;
        p.size = size;
        const std::vector<int>& recent = e->lessonRecent;
        size_t from = recent.size() > LESSON_WINDOW ? recent.size() - LESSON_WINDOW : 0;
        p.recent.assign(recent.begin() + static_cast<std::ptrdiff_t>(from), recent.end());
        break;
    }
    return p;
}

bool lesson_visitor(LessonProgress& p, int reaction_ms) {
    p.recent.push_back(reaction_ms < 0 ? -1 : reaction_ms);
    if (p.recent.size() > LESSON_WINDOW) p.recent.erase(p.recent.begin());
    if (p.recent.size() < LESSON_WINDOW || p.size >= static_cast<int>(lesson_order(p.mode).size()))
        return false;
    std::vector<int> letIn;
    for (int ms : p.recent)
        if (ms >= 0) letIn.push_back(ms);
    if (static_cast<int>(letIn.size()) < LESSON_LET_IN || median(letIn) >= LESSON_REACTION_MS)
        return false;
    ++p.size;
    p.recent.clear();
    return true;
}

std::string lesson_set(const LessonProgress& p) {
    return utf8_of(lesson_order(p.mode).substr(0, static_cast<size_t>(std::max(p.size, 0))));
}

std::string lesson_title(const LessonProgress& p) {
    std::string_view order = lesson_order(p.mode);
    auto opening = static_cast<size_t>(lesson_opening(p.mode));
    auto size = std::clamp(static_cast<size_t>(std::max(p.size, 0)), opening, order.size());
    size_t half = (opening + 1) / 2;
    std::string title = "урок " + std::to_string(size - opening + 1) + ": " +
                        utf8_of(order.substr(0, half)) + " " +
                        utf8_of(order.substr(half, opening - half));
    if (size > opening) title += " " + utf8_of(order.substr(opening, size - opening));
    return title;
}

std::vector<uint16_t> lesson_weights(const LessonProgress& p,
                                     const std::vector<uint16_t>& weights) {
    std::vector<uint16_t> out;
    if (p.mode < 1 || p.mode > 5) return out;
    const char* row = charSets[p.mode - 1].data();
    std::string_view inPlay =
        lesson_order(p.mode).substr(0, static_cast<size_t>(std::max(p.size, 0)));
    size_t n = std::strlen(row);
    for (size_t i = 0; i < n; ++i) {
        uint16_t w = weights.size() == n && weights[i] > 0 ? weights[i] : 1;
        out.push_back(inPlay.find(row[i]) == std::string_view::npos ? 0 : w);
    }
    return out;
}
