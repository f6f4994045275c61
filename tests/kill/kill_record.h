// SPDX-License-Identifier: GPL-3.0-or-later
// The record the kill test's saves enter: the same for the helper that saves and for the test
// that checks what the file may hold afterwards.
#pragma once

#include <string>

#include "game/results.h"

// Enters a record with a score and a name that differ from seed to seed and always qualify.
inline void enter_record_of(int seed) {
    std::string name = "Run " + std::to_string(seed) + ".............";
    char field[14] = {};
    name.copy(field, 13);
    insert_record(static_cast<int16_t>(20000 + seed % 10000), field);
}
