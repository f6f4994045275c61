// SPDX-License-Identifier: GPL-3.0-or-later
// How much faster than real time the headless runner plays whole runs of the program: a won
// game (tests/scenarios/record_win.replay) and a game left to run for ten minutes
// (bench/ten_minutes.replay), each run by ktotam-replay from start to exit, process start and
// art files included. Virtual seconds over real seconds, and over the runs' processor seconds
// (what a loaded machine or a file system's flushes do not change), median [min..max] of
// interleaved rounds; with --against, a second runner (another build, say) in the same rounds
// and its factors beside these. The runs' folders are made under $TMPDIR.
//
//   build/bench/replay_bench [--rounds N] [--repeat N] [--against REPLAY] [SCRIPT...]
#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/process/process.h"

namespace fs = std::filesystem;

namespace {

struct Runner {
    std::string name, program;
};

struct Measure {
    std::vector<double> factors, cpuFactors; // one a round: against real time, processor time
    uint64_t virtualMs = 0;
};

// The processor time (user and system) of the children waited for so far.
double children_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

std::string scratch_dir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/replay_bench-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::perror("replay_bench: mkdtemp");
        std::exit(1);
    }
    return buf.data();
}

// The virtual milliseconds of the status line a run ends with ("status N after MS ms").
uint64_t virtual_ms(const fs::path& out) {
    std::ifstream in(out);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    unsigned long long ms = 0;
    int status = 0;
    if (std::sscanf(last.c_str(), "status %d after %llu ms", &status, &ms) != 2) return 0;
    return ms;
}

// Runs the script `repeat` times, each in a fresh folder with the art files; the real seconds
// of the runs alone, their processor seconds, and the virtual milliseconds of one.
double run(const Runner& r, const std::string& script, const fs::path& scratch, int repeat,
           double& cpu, uint64_t& virtualMs) {
    std::vector<fs::path> dirs;
    for (int i = 0; i < repeat; ++i) {
        fs::path dir = scratch / ("run" + std::to_string(i));
        fs::remove_all(dir);
        fs::create_directory(dir);
        for (const char* name : {"zarn1-h.pic", "zarn1-1.pic"})
            fs::copy_file(fs::path(KTOTAM_DATA_DIR) / name, dir / name);
        dirs.push_back(dir);
    }
    double cpuBefore = children_cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    for (const fs::path& dir : dirs) {
        std::vector<std::string> argv = {r.program,    "--dir",      dir.string(),
                                         "--snap-dir", dir.string(), script};
        run_process(argv, (dir / "out.txt").string(), null_device());
    }
    std::chrono::duration<double> real = std::chrono::steady_clock::now() - start;
    cpu = children_cpu_seconds() - cpuBefore;
    virtualMs = virtual_ms(dirs.front() / "out.txt");
    for (const fs::path& dir : dirs) fs::remove_all(dir);
    return real.count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print(const Runner& r, const std::string& script, const Measure& m) {
    std::vector<double> f = m.factors, c = m.cpuFactors;
    std::sort(f.begin(), f.end());
    std::sort(c.begin(), c.end());
    std::printf("%-8s %-19s %6.1f virtual s  %6.0fx real time [%.0f..%.0f]  %6.0fx its "
                "processor time [%.0f..%.0f]\n",
                r.name.c_str(), fs::path(script).filename().string().c_str(), m.virtualMs / 1000.0,
                f[f.size() / 2], f.front(), f.back(), c[c.size() / 2], c.front(), c.back());
}

int usage() {
    std::fprintf(stderr,
                 "usage: replay_bench [--rounds N] [--repeat N] [--against REPLAY] [SCRIPT...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5, repeat = 10;
    std::vector<Runner> runners = {{"this", KTOTAM_REPLAY}};
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--rounds" || a == "--repeat" || a == "--against") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--against")
                runners.push_back({"against", fs::absolute(v).string()});
            else
                (a == "--rounds" ? rounds : repeat) = std::max(1, std::atoi(v.c_str()));
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            scripts.push_back(fs::absolute(a).string());
        }
    }
    if (scripts.empty()) scripts = {KTOTAM_RECORD_WIN, KTOTAM_TEN_MINUTES};

    fs::path scratch = scratch_dir();
    std::vector<std::vector<Measure>> measures(runners.size(),
                                               std::vector<Measure>(scripts.size()));
    for (int round = 0; round < rounds; ++round)
        for (size_t s = 0; s < scripts.size(); ++s)
            for (size_t r = 0; r < runners.size(); ++r) {
                Measure& m = measures[r][s];
                double cpu = 0;
                double real = run(runners[r], scripts[s], scratch, repeat, cpu, m.virtualMs);
                m.factors.push_back(repeat * (m.virtualMs / 1000.0) / real);
                m.cpuFactors.push_back(repeat * (m.virtualMs / 1000.0) / cpu);
            }
    fs::remove_all(scratch);

    std::printf("ktotam-replay, whole runs (process start included), %d rounds of %d runs\n",
                rounds, repeat);
    for (size_t s = 0; s < scripts.size(); ++s) {
        for (size_t r = 0; r < runners.size(); ++r) print(runners[r], scripts[s], measures[r][s]);
        if (runners.size() > 1)
            std::printf("%-8s %-19s %6.2f times the other's factor against real time, %.2f "
                        "against processor time (medians)\n",
                        "", "", median(measures[0][s].factors) / median(measures[1][s].factors),
                        median(measures[0][s].cpuFactors) / median(measures[1][s].cpuFactors));
    }
    return 0;
}
