// SPDX-License-Identifier: GPL-3.0-or-later
// The weighted draw of practice games.
#include "game/practice.h"

#include <numeric>

namespace {

std::vector<uint16_t> weightsOf[5];

} // namespace

void set_practice_weights(uint16_t mode, const std::vector<uint16_t>& weights) {
    if (mode < 1 || mode > 5) return;
    unsigned total = std::accumulate(weights.begin(), weights.end(), 0u);
    weightsOf[mode - 1] = total > 0 && total <= 32768 ? weights : std::vector<uint16_t>{};
}

void clear_practice_weights() {
    for (auto& w : weightsOf) w.clear();
}

size_t pick_character(uint16_t mode, int16_t draw, int16_t length) {
    auto r = static_cast<unsigned>(draw < 0 ? 0 : draw);
    auto n = static_cast<unsigned>(length > 0 ? length : 1);
    if (mode < 1 || mode > 5 || weightsOf[mode - 1].size() != n) return r % n;
    const std::vector<uint16_t>& w = weightsOf[mode - 1];
    unsigned total = std::accumulate(w.begin(), w.end(), 0u);
    if (total == 0) return r % n; // never set so; kept safe all the same
    // One draw, as the game always makes: its place among the weights laid end to end.
    unsigned at = r % total;
    for (size_t i = 0; i < w.size(); ++i) {
        if (at < w[i]) return i;
        at -= w[i];
    }
    return w.size() - 1;
}
