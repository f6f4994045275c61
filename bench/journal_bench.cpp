// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of 10,000 games: reading it and computing the summary, from its text and from its
// file, against reading its bytes alone and against parsing its lines as JSON without looking
// at them; the size of the report page made from it.
//
//   build/bench/journal_bench
//   build/bench/journal_bench --write FILE MB   writes such games to FILE until it holds MB
//                                              megabytes, for bench/journal_start.sh
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "journal/entry.h"
#include "journal/report.h"
#include "journal/summary.h"
#include "sys/services.h"

namespace {

constexpr int GAMES = 10000;

// Games as a child plays them: mostly letters of one mode, 20 to 45 visitors, a few taken away,
// a wrong key now and then, reaction times around a second; one a day or so.
const std::string& journal_text() {
    static std::string text;
    if (!text.empty()) return text;
    std::mt19937 random(12345);
    for (int g = 0; g < GAMES; ++g) {
        JournalEntry e;
        e.started = 1700000000 + int64_t{g} * 30000;
        e.mode = random() % 10 < 6 ? 1 : static_cast<int>(random() % 5) + 1;
        std::vector<std::string> set = mode_characters(e.mode);
        int visitors = 20 + static_cast<int>(random() % 26);
        for (int v = 0; v < visitors; ++v) {
            const std::string& c = set[random() % set.size()];
            CharacterLog& log = e.chars[c];
            ++log.shown;
            if (random() % 10 == 0) {
                ++log.missed, ++e.missed;
            } else {
                ++log.caught, ++e.caught;
                log.reactionMs.push_back(400 + static_cast<int>(random() % 1600));
            }
            if (random() % 6 == 0) {
                ++log.confused[set[random() % set.size()]];
                ++e.keystrokesWrong;
                e.wrong += 2;
            }
        }
        e.seconds = visitors * 5;
        e.score = std::max(0, 16 * (e.caught - e.missed) - 22 * e.missed - e.wrong);
        e.ended = e.caught - e.missed > 38 ? "won" : "backspace";
        e.record = random() % 20 == 0;
        text += entry_line(e) + "\n";
    }
    return text;
}

// A new folder of its own under TMPDIR, "" when none can be made.
std::string scratch_folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ktotam-bench-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    return mkdtemp(name.data()) ? name.data() : "";
}

void BM_CopyBytes(benchmark::State& state) {
    const std::string& text = journal_text();
    for (auto _ : state) {
        std::string copy = text;
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_CopyBytes)->Unit(benchmark::kMillisecond);

void BM_ParseLinesOnly(benchmark::State& state) {
    const std::string& text = journal_text();
    for (auto _ : state) {
        size_t objects = 0;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            auto j = nlohmann::json::parse(text.begin() + static_cast<std::ptrdiff_t>(at),
                                           text.begin() + static_cast<std::ptrdiff_t>(end), nullptr,
                                           false);
            objects += j.is_object();
            at = end + 1;
        }
        benchmark::DoNotOptimize(objects);
    }
}
BENCHMARK(BM_ParseLinesOnly)->Unit(benchmark::kMillisecond);

void BM_ReadOnly(benchmark::State& state) {
    const std::string& text = journal_text();
    for (auto _ : state) {
        JournalRead read = read_journal_text(text);
        benchmark::DoNotOptimize(read.games.data());
    }
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond);

// The summary alone, of the games read once.
void BM_SummarizeOnly(benchmark::State& state) {
    JournalRead read = read_journal_text(journal_text());
    for (auto _ : state) {
        nlohmann::json summary = journal_summary(read, 1700000000 + int64_t{GAMES} * 30000);
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_SummarizeOnly)->Unit(benchmark::kMillisecond);

// The same from the file, as --stats reads it: a piece at a time.
void BM_ReadFileAndSummarize(benchmark::State& state) {
    const std::string& text = journal_text();
    std::string folder = scratch_folder();
    if (folder.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::string path = folder + "/journal.jsonl";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        JournalRead read;
        read_journal_file(path, read);
        nlohmann::json summary = journal_summary(read, 1700000000 + int64_t{GAMES} * 30000);
        benchmark::DoNotOptimize(summary);
    }
    std::remove(path.c_str());
    rmdir(folder.c_str());
}
BENCHMARK(BM_ReadFileAndSummarize)->Unit(benchmark::kMillisecond);

void BM_ReadAndSummarize(benchmark::State& state) {
    const std::string& text = journal_text();
    size_t page = 0;
    for (auto _ : state) {
        JournalRead read = read_journal_text(text);
        nlohmann::json summary = journal_summary(read, 1700000000 + int64_t{GAMES} * 30000);
        benchmark::DoNotOptimize(summary);
        if (!page) page = report_page(summary, true).size();
    }
    state.counters["report_KB"] = static_cast<double>(page) / 1000;
}
BENCHMARK(BM_ReadAndSummarize)->Unit(benchmark::kMillisecond);

// One game's line appended and flushed to the disk, as the end of a game does it, against the
// 3 ticks (165 ms) a frame of the game lasts.
void BM_AppendOneGame(benchmark::State& state) {
    const std::string& text = journal_text();
    std::string line = text.substr(0, text.find('\n') + 1);
    std::string folder = scratch_folder();
    if (folder.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::string path = folder + "/journal.jsonl";
    for (auto _ : state) sys_append_file(path.c_str(), line.data(), line.size());
    state.counters["line_bytes"] = static_cast<double>(line.size());
    std::remove(path.c_str());
    rmdir(folder.c_str());
}
BENCHMARK(BM_AppendOneGame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write") {
        // The 10,000 games again and again.
        std::FILE* f = std::fopen(argv[2], "wb");
        if (!f) return 1;
        double limit = std::atof(argv[3]) * 1e6;
        const std::string& text = journal_text();
        double written = 0;
        while (written < limit) {
            std::fwrite(text.data(), 1, text.size(), f);
            written += static_cast<double>(text.size());
        }
        return std::fclose(f) == 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
