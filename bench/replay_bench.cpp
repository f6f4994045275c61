// SPDX-License-Identifier: GPL-3.0-or-later
// How much faster than real time the headless runner plays whole runs of the program: a won
// game (tests/scenarios/record_win.replay) and a game left to run for ten minutes
// (bench/ten_minutes.replay), each run by ktotam-replay from start to exit, process start,
// art files and the record and journal writes included, as `time ktotam-replay ...` sees it.
// For each run its real (wall) seconds and its processor seconds (user and system: what a
// loaded machine or a file system's flushes do not change); a round is --repeat runs, each in
// a fresh folder with the art files, and the table gives the median [min..max] of the rounds'
// means. The runs go into folders made under each --place (default: $TMPDIR or /tmp, and
// /dev/shm when it is a RAM disk), so that the cost of the disk's flushes shows beside a RAM
// disk's. A first row gives what every run pays besides the game: the process's start, the
// title's art file read, the exit. With --against, other runners (other builds, say) play in
// the same rounds, interleaved, and their medians are compared with this build's.
//
//   build/bench/replay_bench [--rounds N] [--repeat N] [--against REPLAY]... [--place DIR]...
//                            [SCRIPT...]
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/process/process.h"

namespace fs = std::filesystem;

namespace {

struct Runner {
    std::string name, program;
};

struct Place {
    std::string dir, kind; // kind: "tmpfs" or "disk"
    fs::path scratch;
};

// What is run: a script, with options of the runner's command line before it.
struct Job {
    std::string name, script;
    std::vector<std::string> options;
};

// One runner on one job in one place: a round's mean real and processor seconds a run.
struct Measure {
    std::vector<double> wall, cpu;
    std::optional<uint64_t> virtualMs;
    bool failed = false;
};

// The processor time (user and system) of the children waited for so far.
double children_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

std::string scratch_dir(const std::string& base) {
    std::string pattern = base + "/replay_bench-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::perror(("replay_bench: mkdtemp in " + base).c_str());
        std::exit(1);
    }
    return buf.data();
}

// A RAM disk keeps what a flush would write in memory: its flushes cost nothing.
std::string place_kind(const std::string& dir) {
    struct statfs s {};
    if (statfs(dir.c_str(), &s) != 0) return "?";
    constexpr long TMPFS = 0x01021994, RAMFS = static_cast<long>(0x858458f6);
    return s.f_type == TMPFS || s.f_type == RAMFS ? "tmpfs" : "disk";
}

// The virtual milliseconds of the status line a run ends with ("status N after MS ms").
std::optional<uint64_t> virtual_ms(const fs::path& out) {
    std::ifstream in(out);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    unsigned long long ms = 0;
    int status = 0;
    if (std::sscanf(last.c_str(), "status %d after %llu ms", &status, &ms) != 2)
        return std::nullopt;
    return ms;
}

// One round: the job run `repeat` times, each in a fresh folder with the art files; the mean
// real and processor seconds of a run, the runs alone (folders made before, removed after).
void round_of(const Runner& r, const Job& job, const Place& place, int repeat, Measure& m) {
    std::vector<fs::path> dirs;
    for (int i = 0; i < repeat; ++i) {
        fs::path dir = place.scratch / ("run" + std::to_string(i));
        fs::remove_all(dir);
        fs::create_directory(dir);
        for (const char* name : {"zarn1-h.pic", "zarn1-1.pic"})
            fs::copy_file(fs::path(KTOTAM_DATA_DIR) / name, dir / name);
        dirs.push_back(dir);
    }
    double wall = 0;
    double cpuBefore = children_cpu_seconds();
    for (const fs::path& dir : dirs) {
        std::vector<std::string> argv = {r.program, "--dir", dir.string(), "--snap-dir",
                                         dir.string()};
        argv.insert(argv.end(), job.options.begin(), job.options.end());
        argv.push_back(job.script);
        auto start = std::chrono::steady_clock::now();
        run_process(argv, (dir / "out.txt").string(), null_device());
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double cpu = children_cpu_seconds() - cpuBefore;
    std::optional<uint64_t> ms = virtual_ms(dirs.front() / "out.txt");
    if (!ms || (m.virtualMs && ms != m.virtualMs)) m.failed = true;
    m.virtualMs = ms;
    m.wall.push_back(wall / repeat);
    m.cpu.push_back(cpu / repeat);
    for (const fs::path& dir : dirs) fs::remove_all(dir);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double lowest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

double highest(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

void print_row(const Runner& r, const Job& job, const Place& place, const Measure& m) {
    double game = m.virtualMs.value_or(0) / 1000.0;
    std::printf("| %-20s | %-5s | %-8s | %5.2f | %6.2f [%.2f..%.2f] | %6.2f [%.2f..%.2f] ",
                job.name.c_str(), place.kind.c_str(), r.name.c_str(), game / 60,
                median(m.wall) * 1e3, lowest(m.wall) * 1e3, highest(m.wall) * 1e3,
                median(m.cpu) * 1e3, lowest(m.cpu) * 1e3, highest(m.cpu) * 1e3);
    if (game > 0)
        // The factors from the times' extremes: the fastest round has the highest factor.
        std::printf("| %6.0f [%.0f..%.0f] | %6.0f [%.0f..%.0f] |", game / median(m.wall),
                    game / highest(m.wall), game / lowest(m.wall), game / median(m.cpu),
                    game / highest(m.cpu), game / lowest(m.cpu));
    else
        std::printf("| - | - |");
    std::printf("%s\n", m.failed ? " (the runs ended apart or without a status line)" : "");
}

int usage() {
    std::fprintf(stderr, "usage: replay_bench [--rounds N] [--repeat N] [--against REPLAY]... "
                         "[--place DIR]... [SCRIPT...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5, repeat = 10;
    std::vector<Runner> runners = {{"this", KTOTAM_REPLAY}};
    std::vector<std::string> scripts, placeDirs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--rounds" || a == "--repeat" || a == "--against" || a == "--place") &&
            i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--against")
                runners.push_back(
                    {"other" + std::to_string(runners.size()), fs::absolute(v).string()});
            else if (a == "--place")
                placeDirs.push_back(fs::absolute(v).string());
            else
                (a == "--rounds" ? rounds : repeat) = std::max(1, std::atoi(v.c_str()));
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            scripts.push_back(fs::absolute(a).string());
        }
    }
    if (scripts.empty()) scripts = {KTOTAM_RECORD_WIN, KTOTAM_TEN_MINUTES};
    // What every run pays besides the game: the process's start, the script and the title's
    // art file read, the exit (a limit of 0 ends the run at the first move of the clock).
    std::vector<Job> jobs = {{"start, art, exit", scripts[0], {"--limit", "0"}}};
    for (const std::string& s : scripts) jobs.push_back({fs::path(s).filename().string(), s, {}});
    if (placeDirs.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        placeDirs.push_back(tmp && *tmp ? tmp : "/tmp");
        if (place_kind("/dev/shm") == "tmpfs" && place_kind(placeDirs[0]) != "tmpfs")
            placeDirs.push_back("/dev/shm");
    }
    std::vector<Place> places;
    for (const std::string& d : placeDirs) places.push_back({d, place_kind(d), scratch_dir(d)});

    // The machine's load says how far other programs took processors from the runs.
    double loadBefore[1] = {-1}, loadAfter[1] = {-1};
    getloadavg(loadBefore, 1);
    // measures[place][job][runner]
    std::vector<std::vector<std::vector<Measure>>> measures(
        places.size(),
        std::vector<std::vector<Measure>>(jobs.size(), std::vector<Measure>(runners.size())));
    for (int round = 0; round < rounds; ++round)
        for (size_t p = 0; p < places.size(); ++p)
            for (size_t j = 0; j < jobs.size(); ++j)
                for (size_t r = 0; r < runners.size(); ++r)
                    round_of(runners[r], jobs[j], places[p], repeat, measures[p][j][r]);
    for (const Place& p : places) fs::remove_all(p.scratch);
    getloadavg(loadAfter, 1);

    std::printf("ktotam-replay, whole runs from start to exit: median [min..max] of %d rounds, "
                "each the mean of %d runs\n",
                rounds, repeat);
    std::printf("  load average %.2f before, %.2f after, on %u processors\n", loadBefore[0],
                loadAfter[0], std::thread::hardware_concurrency());
    for (const Runner& r : runners) std::printf("  %-8s %s\n", r.name.c_str(), r.program.c_str());
    for (const Place& p : places) std::printf("  %-8s %s\n", p.kind.c_str(), p.dir.c_str());
    std::printf("| run                  | place | runner   | game min | wall ms a run | "
                "processor ms a run | times real time, wall | times real time, processor |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (size_t p = 0; p < places.size(); ++p)
        for (size_t j = 0; j < jobs.size(); ++j)
            for (size_t r = 0; r < runners.size(); ++r)
                print_row(runners[r], jobs[j], places[p], measures[p][j][r]);
    if (runners.size() > 1) {
        std::printf("each other's time over this build's (medians: how many times faster this "
                    "build is), wall and processor:\n");
        for (size_t p = 0; p < places.size(); ++p)
            for (size_t j = 0; j < jobs.size(); ++j)
                for (size_t r = 1; r < runners.size(); ++r) {
                    const Measure &a = measures[p][j][0], &b = measures[p][j][r];
                    std::printf("  %-20s %-5s against %-8s %5.2f  %5.2f%s\n", jobs[j].name.c_str(),
                                places[p].kind.c_str(), runners[r].name.c_str(),
                                median(b.wall) / median(a.wall), median(b.cpu) / median(a.cpu),
                                a.virtualMs == b.virtualMs ? "" : " (other virtual times)");
                }
    }
    return 0;
}
