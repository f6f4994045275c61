// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the journal: the sums the summary and the practice weights make of many games'
// character logs, in saturating counts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "journal/entry.h"
#include "journal/folded.h"

// The middle one of the values, -1 for none.
inline int median(std::vector<int> v) {
    if (v.empty()) return -1;
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// One character's logs summed.
struct CharTotals {
    int64_t shown = 0, caught = 0, missed = 0, wrong = 0;
    std::vector<int> reactions;
    std::map<std::string, int64_t> confused;

    void add(const CharacterLog& log) {
        count_add(shown, log.shown);
        count_add(caught, log.caught);
        count_add(missed, log.missed);
        reactions.insert(reactions.end(), log.reactionMs.begin(), log.reactionMs.end());
        for (const auto& [typed, n] : log.confused) {
            count_add(confused[typed], n);
            count_add(wrong, n);
        }
    }
    int64_t errors() const { return count_sum(missed, wrong); }
    // The share of the tries at this character that went wrong: a visitor taken away, or a
    // wrong key typed while it waited.
    double error_rate() const {
        int64_t tries = count_sum(count_sum(caught, missed), wrong);
        return tries == 0
                   ? 0.0
                   : static_cast<double>(count_sum(missed, wrong)) / static_cast<double>(tries);
    }
    // The same with one wrong and one right try added to every character's (Laplace's rule):
    // a character's few tries say little, so it starts from even and moves as tries come.
    double smoothed_error_rate() const {
        int64_t tries = count_sum(count_sum(caught, missed), wrong);
        return (static_cast<double>(count_sum(missed, wrong)) + 1) /
               (static_cast<double>(tries) + 2);
    }
};
