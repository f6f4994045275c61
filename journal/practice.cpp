// SPDX-License-Identifier: GPL-3.0-or-later
// The practice weights: each mode's characters weighted by how the journal says they went.
#include <cmath>
#include <map>

#include "game/state.h"
#include "journal/summary.h"
#include "totals.h"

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
    for (const std::string& c : set) {
        const CharTotals& t = chars[c];
        int median_ms = median(t.reactions);
        int w = 2 + static_cast<int>(std::lround(6 * t.error_rate())) +
                (median_ms >= 1500   ? 2
                 : median_ms >= 1000 ? 1
                                     : 0);
        weights.push_back(static_cast<uint16_t>(w));
    }
    return weights;
}
