// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's journal options do: ktotam --stats [--json] and ktotam --report FILE.
#pragma once

#include <string>

// Prints the summary of the journal at path: as text in the locale's language, or as the
// summary's JSON. 0 when done, 1 when the journal cannot be read.
int journal_print_stats(const std::string& path, bool asJson);
// Writes the report page of the journal at path to file. 0 when done, 1 when the journal
// cannot be read or the page cannot be written.
int journal_write_report(const std::string& path, const std::string& file);
