// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's options of the program.
#include "journal/commands.h"

#include <cstdio>
#include <ctime>

#include "journal/report.h"
#include "journal/stats.h"
#include "journal/summary.h"
#include "sys/services.h"

namespace {

JournalTranslation translation = nullptr;

__attribute__((format_arg(1))) const char* tr(const char* message) {
    return translation ? translation(message) : message;
}

bool read_or_say(const std::string& path, JournalRead& journal) {
    if (read_journal_file(path, journal)) return true;
    std::fprintf(stderr, tr("ktotam: the journal %s cannot be read: %s\n"), path.c_str(),
                 tr(sys_file_problem()));
    return false;
}

} // namespace

void journal_use_translation(JournalTranslation translate) {
    translation = translate;
}

int journal_print_stats(const std::string& path, bool asJson, const std::string& player) {
    JournalRead journal;
    if (!read_or_say(path, journal)) return 1;
    nlohmann::json summary = player_summary(journal, std::time(nullptr), player);
    if (asJson) {
        std::string text = summary.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::printf("%s\n", text.c_str());
    } else {
        std::fputs(stats_text(summary, locale_is_russian()).c_str(), stdout);
    }
    return 0;
}

int journal_write_report(const std::string& path, const std::string& file,
                         const std::string& player) {
    JournalRead journal;
    if (!read_or_say(path, journal)) return 1;
    std::string page =
        report_page(player_summary(journal, std::time(nullptr), player), locale_is_russian());
    // As the record file is saved: a report that cannot be written whole leaves the old one.
    if (!sys_replace_file(file.c_str(), page.data(), page.size())) {
        std::fprintf(stderr, tr("ktotam: the report %s cannot be written: %s\n"), file.c_str(),
                     tr(sys_file_problem()));
        return 1;
    }
    return 0;
}
