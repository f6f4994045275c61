// SPDX-License-Identifier: GPL-3.0-or-later
// The record save killed with SIGKILL at every system call it makes: the helper program does
// one real save under ptrace and is killed on entering or leaving its n-th system call, for
// every n. Afterwards the record file is exactly the old table or the new one, never partial
// or missing; and the next save, run to its end, leaves no temporary file behind.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/results.h"
#include "tests/kill/kill_record.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> operator|(std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

using Bytes = std::vector<uint8_t>;

std::optional<Bytes> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The table a save with this seed writes over a file holding old (or over none).
Bytes table_after(const std::optional<Bytes>& old, int seed) {
    static const Bytes defaults = [] {
        Bytes b(RECORDS * RECORD_BYTES);
        table_to_bytes(b.data());
        return b;
    }();
    table_from_bytes(defaults.data(), defaults.size());
    if (old) table_from_bytes(old->data(), old->size());
    enter_record_of(seed);
    Bytes out(RECORDS * RECORD_BYTES);
    table_to_bytes(out.data());
    return out;
}

struct HelperRun {
    bool started = false; // the helper reached the save
    bool killed = false;  // killed at the system call stop asked for (else it ran to its end)
    int stops = 0;        // system call stops seen in the save
};

// Runs the helper in dir with seed under ptrace; kills it at system call stop killAt of the
// save (1 is the entry of its first call, 2 its exit, ...), or lets it end when killAt is 0.
HelperRun run_helper(const fs::path& dir, int seed, int killAt) {
    HelperRun run;
    std::string seedText = std::to_string(seed);
    pid_t pid = fork();
    if (pid == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(111);
        execl(KILL_SAVE_HELPER, KILL_SAVE_HELPER, dir.c_str(), seedText.c_str(), nullptr);
        _exit(112);
    }
    int status;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return run; // at the exec
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    // Up to the helper's own SIGSTOP: the save begins.
    for (;;) {
        if (ptrace(PTRACE_CONT, pid, nullptr, nullptr) != 0) return run;
        if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return run;
        if (WSTOPSIG(status) == SIGSTOP) break;
    }
    run.started = true;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0) break;
        if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) break; // it ended
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
        if (++run.stops == killAt) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.killed = true;
            break;
        }
    }
    return run;
}

// What a save may leave in a folder besides the file it keeps: the temporary files of saves
// that were killed.
std::set<std::string> others_in(const fs::path& dir, const std::set<std::string>& kept) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        if (!kept.count(e.path().filename())) names.insert(e.path().filename());
    return names;
}

class KilledSave : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / "ktotam-kill" / std::to_string(getpid());
        fs::remove_all(dir);
        fs::create_directories(dir);
        HelperRun probe = run_helper(dir, 0, 0);
        // A user-mode emulator (qemu-user, which runs a cross-built suite) has no ptrace: the
        // system calls it would stop at are the emulator's, not the helper's.
        if (!probe.started && *KTOTAM_EMULATOR)
            GTEST_SKIP() << "ptrace is not emulated under " << KTOTAM_EMULATOR;
        if (!probe.started) GTEST_SKIP() << "the helper cannot be traced here (ptrace refused)";
        ASSERT_GT(probe.stops, 0);
        fs::remove(dir / RECORD_FILE);
    }
    void TearDown() override { fs::remove_all(dir); }
};

// How the folder is before each killed save.
enum class Before {
    NoFile,    // the first save ever
    File,      // a record file, no leftovers
    Leftovers, // a record file and the temporary files of every save killed before
    Linked,    // the record file a link to a file in another folder, no leftovers
};

TEST_F(KilledSave, FileIsAlwaysTheOldTableOrTheNewOne) {
    int seed = 1, killedRuns = 0, stopsInASave = 0;
    const std::pair<Before, const char*> sweeps[] = {
        {Before::NoFile, "no record file yet"},
        {Before::File, "a record file"},
        {Before::Leftovers, "leftovers of killed saves"},
        {Before::Linked, "a linked record file"},
        {Before::File, "a record file, once more"}};
    for (auto [before, what] : sweeps) {
        SCOPED_TRACE(what);
        // Where the bytes are: the record file, or the file it links to.
        fs::path folder = dir, file = dir / RECORD_FILE;
        if (before == Before::Linked) {
            folder = dir / "store";
            fs::create_directories(folder);
            fs::rename(dir / RECORD_FILE, folder / "records.bin");
            fs::create_symlink("store/records.bin", dir / RECORD_FILE);
            file = folder / "records.bin";
        }
        auto leftovers = [&] {
            return others_in(folder, {file.filename()}) |
                   (folder == dir ? std::set<std::string>{}
                                  : others_in(dir, {RECORD_FILE, "store"}));
        };
        for (int killAt = 1;; ++killAt) {
            if (before == Before::NoFile) fs::remove(file);
            if (before != Before::Leftovers)
                for (const std::string& name : others_in(folder, {file.filename()}))
                    fs::remove(folder / name);
            std::optional<Bytes> old = read_file(file);
            Bytes fresh = table_after(old, seed);
            HelperRun run = run_helper(dir, seed++, killAt);
            ASSERT_TRUE(run.started);
            std::optional<Bytes> now = read_file(file);
            bool oldOrNew = old ? now == old || now == fresh : !now || now == fresh;
            ASSERT_TRUE(oldOrNew) << "killed at stop " << killAt;
            bool linkKept = before != Before::Linked || fs::is_symlink(dir / RECORD_FILE);
            ASSERT_TRUE(linkKept) << "killed at stop " << killAt;
            if (!run.killed) { // the save had fewer stops than this: it ran to its end
                ASSERT_EQ(now, fresh);
                stopsInASave = run.stops;
                break;
            }
            ++killedRuns;
            // The next save, run to its end, makes the file whole and takes the leftovers.
            if (before != Before::Leftovers) {
                Bytes next = table_after(read_file(file), seed);
                ASSERT_FALSE(run_helper(dir, seed++, 0).killed);
                ASSERT_EQ(read_file(file), next) << "after the save killed at stop " << killAt;
                ASSERT_EQ(leftovers(), std::set<std::string>{})
                    << "after the save killed at stop " << killAt;
            }
        }
        // The leftovers of a whole sweep of killed saves go with the next save.
        ASSERT_FALSE(run_helper(dir, seed++, 0).killed);
        EXPECT_EQ(leftovers(), std::set<std::string>{});
        if (before == Before::Linked) { // back to a plain record file
            fs::remove(dir / RECORD_FILE);
            fs::rename(file, dir / RECORD_FILE);
            fs::remove_all(folder);
        }
    }
    std::printf("%d saves killed, at each of the %d system call stops of a save\n", killedRuns,
                stopsInASave);
    EXPECT_GE(killedRuns, 200);
}

} // namespace
