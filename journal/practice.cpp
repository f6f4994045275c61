// SPDX-License-Identifier: GPL-3.0-or-later
// The practice weights: each mode's characters weighted by how the journal says they went.
#include <algorithm>
#include <cmath>
#include <map>

#include "game/state.h"
#include "journal/summary.h"
#include "totals.h"

// Turns the journal's logs into one draw weight for each character of a mode, in the order of its
// row. Folded totals and single games are added up per character, wrong and slow ones weigh more,
// and up to three of the hardest are raised together. A mode outside 1 to 5 gives empty lists.
std::vector<std::string> mode_characters(int mode) {
    std::vector<std::string> out;
    if (mode < 1 || mode > 5) return out;
    for (const char* c = charSets[mode - 1].data(); *c; ++c)
        out.push_back(character_utf8(static_cast<uint8_t>(*c)));
    return out;
}

std::vector<uint16_t> practice_weights(const JournalRead& journal, int mode) {
    std::vector<std::string> set = mode_characters(mode);
    std::map<std::string, CharTotals> chars;
    // An entry made here for each character lets the find in add pass over those of other modes.
    for (const std::string& c : set) chars[c];
    auto add = [&](const std::map<std::string, CharacterLog>& logs) {
        for (const auto& [c, log] : logs) {
            auto it = chars.find(c);
            if (it != chars.end()) it->second.add(log);
        }
    };
    if (journal.folded) add(journal.folded->chars);
    for (const JournalEntry& e : journal.games) add(e.chars);
    std::vector<uint16_t> weights;
    struct Hard {
        size_t at;
        double rate;
        int median_ms;
    };
    std::vector<Hard> hard;
    for (const std::string& c : set) {
        const CharTotals& t = chars[c];
        int median_ms = median(t.reactions);
        // An error rate of 0.5 with a median of 1200 ms gives 2 + 3 + 1 = 6; the 2 keeps a
        // faultless character in the draw.
        int w = 2 + static_cast<int>(std::lround(6 * t.error_rate())) +
                (median_ms >= 1500   ? 2
                 : median_ms >= 1000 ? 1
                                     : 0);
        if (t.errors() > 0) hard.push_back({weights.size(), t.smoothed_error_rate(), median_ms});
        weights.push_back(static_cast<uint16_t>(w));
    }
    // The hardest first; among equals the slower, then the row's order (a stable sort).
    std::stable_sort(hard.begin(), hard.end(), [](const Hard& a, const Hard& b) {
        return a.rate != b.rate ? a.rate > b.rate : a.median_ms > b.median_ms;
    });
    if (hard.size() > 3) hard.resize(3);
    unsigned total = 0, theirs = 0;
    for (uint16_t w : weights) total += w;
    for (const Hard& h : hard) theirs += weights[h.at];
    // Raised, each in proportion, until they make PRACTICE_HARD_PERCENT of the whole.
    unsigned rest = total - theirs;
    // Rounded up: were the percentage 60 and rest 20, want would be 1239 / 40 = 30, and 30 of 50
    // is 60 percent.
    unsigned want = (rest * PRACTICE_HARD_PERCENT + (100 - PRACTICE_HARD_PERCENT) - 1) /
                    (100 - PRACTICE_HARD_PERCENT);
    // With no hard character theirs is 0 and must not divide; a group already at its share keeps
    // its weights.
    if (theirs > 0 && theirs < want)
        for (const Hard& h : hard)
            weights[h.at] = static_cast<uint16_t>((weights[h.at] * want + theirs - 1) / theirs);
    return weights;
}
