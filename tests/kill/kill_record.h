// SPDX-License-Identifier: GPL-3.0-or-later
// The record the kill test's saves enter: the same for the helper that saves and for the test
// that checks what the file may hold afterwards.
#pragma once

#include <string>

#include "game/results.h"

// A record with a score and a name that differ from seed to seed and always qualify.
struct SeedRecord {
    int16_t score;
    char field[14];
};

inline SeedRecord record_of(int seed) {
    SeedRecord r{static_cast<int16_t>(20000 + seed % 10000), {}};
    std::string name = "Run " + std::to_string(seed) + ".............";
    name.copy(r.field, 13);
    return r;
}

// Enters the seed's record into the table in memory.
inline void enter_record_of(int seed) {
    SeedRecord r = record_of(seed);
    insert_record(r.score, r.field);
}
