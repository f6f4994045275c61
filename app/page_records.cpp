// SPDX-License-Identifier: GPL-3.0-or-later
// The record table's merge for the page's saves (the browser build): tabs of the page on one
// browser store each keep their records, every one put into the table the store holds as a
// save on the desktop puts its record into the file it finds under the folder's lock.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>

#include "game/results.h"

namespace {

// The whole rows (of a table's at most) in got bytes of a record file.
size_t rows_in(long got) {
    return got <= 0 ? 0 : std::min(static_cast<size_t>(got) / RECORD_BYTES, size_t{RECORDS});
}

// Whether a row (16 bytes) is among the rows of a file not yet matched (used), which it then is.
bool has_row(const uint8_t* row, const uint8_t* file, long got, bool* used) {
    for (size_t k = 0; k < rows_in(got); ++k) {
        if (used[k] || std::memcmp(row, file + k * RECORD_BYTES, RECORD_BYTES) != 0) continue;
        used[k] = true;
        return true;
    }
    return false;
}

} // namespace

// base, local and stored hold a record file's first bytes (got of them; -1 where there is no
// file), size bytes of room each: base as the tab last had it from the store, local as the
// tab's game left it, stored as the store holds it now. The rows local has and base lacks
// (without a base: that stored lacks) are the tab's new records: each goes into stored's table
// where it belongs, if it still enters it. Returns the bytes of stored to keep, or -1 (nothing
// to merge: stored stays). The game's table in memory is left as it was.
extern "C" EMSCRIPTEN_KEEPALIVE long web_merge_records(const uint8_t* base, long baseGot,
                                                       const uint8_t* local, long localGot,
                                                       uint8_t* stored, long storedGot, long size) {
    constexpr long TABLE = RECORDS * static_cast<long>(RECORD_BYTES);
    if (size < TABLE || localGot <= 0) return -1;
    const uint8_t* before = baseGot >= 0 ? base : stored;
    long beforeGot = baseGot >= 0 ? baseGot : storedGot;
    RecordEntry kept[RECORDS];
    std::memcpy(kept, recordTable, sizeof kept);
    if (storedGot > 0) table_from_bytes(stored, static_cast<size_t>(storedGot));
    bool used[RECORDS] = {};
    for (size_t k = 0; k < rows_in(localGot); ++k) {
        const uint8_t* row = local + k * RECORD_BYTES;
        if (has_row(row, before, beforeGot, used)) continue;
        char name[sizeof RecordEntry::name + 1] = {};
        std::memcpy(name, row, sizeof RecordEntry::name);
        auto score = static_cast<int16_t>(static_cast<uint16_t>(row[14] | row[15] << 8));
        if (score_qualifies(score)) insert_record(score, name);
    }
    table_to_bytes(stored);
    std::memcpy(recordTable, kept, sizeof kept);
    return TABLE;
}
