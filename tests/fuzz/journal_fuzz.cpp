// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the journal. Any bytes are read as a journal, summed up, drawn as the terminal
// and the report page show it, and folded; whatever the reader takes for a game must write
// back to a line it reads the same, and a folded journal must still read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "journal/entry.h"
#include "journal/report.h"
#include "journal/stats.h"
#include "journal/summary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    JournalRead journal = read_journal_text(text);
    for (const JournalEntry& e : journal.games) {
        JournalEntry back;
        if (read_entry_line(entry_line(e), back) != LineKind::GAME) std::abort();
        if (entry_line(back) != entry_line(e)) std::abort();
    }
    nlohmann::json summary = journal_summary(journal, 1766655000);
    (void)stats_text(summary, true);
    (void)report_page(summary, false);
    for (int mode = 1; mode <= 5; ++mode) (void)practice_weights(journal, mode);
    // Folded as a long journal is, at a threshold small inputs reach: whatever the totals
    // held, the folded journal counts every game the input held, once.
    std::string folded;
    if (fold_journal_text(text, folded, 2, 1)) {
        JournalRead after = read_journal_text(folded);
        if (!after.folded || after.games.size() != 2) std::abort();
        int64_t before = journal.folded ? journal.folded->folded.games : 0;
        int64_t games = count_sum(before, static_cast<int64_t>(journal.games.size()));
        if (count_sum(after.folded->folded.games, 2) != games) std::abort();
    }
    return 0;
}
