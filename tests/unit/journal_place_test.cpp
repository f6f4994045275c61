// SPDX-License-Identifier: GPL-3.0-or-later
// Where the journal goes: beside the record file, in the path's own form on every system.
#include <gtest/gtest.h>

#include <string>

#include "journal/journal.h"
#include "tests/unit/case_names.h"

namespace {

struct Place {
    const char* what;
    const char* record;
    const char* journal;
};

class JournalPlace : public ::testing::TestWithParam<Place> {};

TEST_P(JournalPlace, IsTheRecordFilesFolder) {
    EXPECT_EQ(journal_beside(GetParam().record), GetParam().journal);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, JournalPlace,
    ::testing::Values(Place{"current folder", "ZARN1-R.REC", "ktotam-journal.jsonl"},
                      Place{"POSIX data folder", "/home/kid/.local/share/ktotam/ZARN1-R.REC",
                            "/home/kid/.local/share/ktotam/ktotam-journal.jsonl"},
                      Place{"Windows APPDATA",
                            "C:\\Users\\kid\\AppData\\Roaming\\ktotam\\ZARN1-R.REC",
                            "C:\\Users\\kid\\AppData\\Roaming\\ktotam\\ktotam-journal.jsonl"},
                      // A backslash is a letter of a POSIX folder's name, never a separator.
                      Place{"POSIX folder with a backslash", "/home/kid/odd\\name/ZARN1-R.REC",
                            "/home/kid/odd\\name/ktotam-journal.jsonl"}),
    NamedByWhat());

} // namespace
