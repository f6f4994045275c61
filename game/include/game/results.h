// SPDX-License-Identifier: GPL-3.0-or-later
// The results screen's record table and score, kept apart so they can be checked alone.
#pragma once

#include <cstddef>
#include <cstdint>

struct RecordEntry {
    char name[14]; // code page 866, ended by a 0 byte; what follows it means nothing
    int16_t score;
};
constexpr int RECORDS = 13;
constexpr size_t RECORD_BYTES = 16;
constexpr const char* RECORD_FILE = "ZARN1-R.REC"; // its folder: sys_record_path

// The thirteen best scores, best first; starts with the default holders.
extern RecordEntry recordTable[RECORDS];
extern const char nameTemplate[14];

// The score of a game in a mode, in 16-bit arithmetic, never below 0.
int16_t game_score(uint16_t mode, int16_t caught, int16_t misses, int16_t wrongKeys);
// Whether a score enters the table: at least the 13th entry's, and not 0.
bool score_qualifies(int16_t score);
// Puts the new record below the last entry with a strictly greater score.
void insert_record(int16_t score, const char* name);
// Overlays the table with the bytes of a record file, from its start; a short file replaces
// only what it holds, even half a record.
void table_from_bytes(const uint8_t* bytes, size_t count);
void table_to_bytes(uint8_t* out); // RECORDS * RECORD_BYTES bytes
// The table line of a position (1..13), as the table shows it: the name cut at its first 0
// byte or after 13 characters.
void format_record_line(int position, char* out, size_t size);
// Reads the record file into the table when it can be opened; nothing is said when not.
void read_record_file();
// Writes the table as a whole or not at all.
void save_record_file();
// Enters a new record and saves the table: under the record file's lock the table is read
// again, the record inserted into it and the table written, so that records other games saved
// since the table was read stay. The table in memory holds the record also when it cannot be
// saved (which is then said on standard error). True when the file now holds the record.
bool save_record(int16_t score, const char* name);
