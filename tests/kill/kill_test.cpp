// SPDX-License-Identifier: GPL-3.0-or-later
// The record save and the journal's append killed with SIGKILL at every system call they make:
// a helper program does one real save (or append) under ptrace and is killed on entering or
// leaving its n-th system call, for every n. Afterwards the record file is exactly the old table
// or the new one, never partial or missing, and the journal is the old one or holds the new line
// whole; the next save, run to its end, leaves no temporary file behind once what the killed
// save left is old. The same tracing records the system calls of whole saves and appends and
// holds them to the order that makes each safe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/results.h"
#include "journal/entry.h"
#include "tests/kill/kill_line.h"
#include "tests/kill/kill_record.h"
#include "tests/scratch.h"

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

// One system call of the save: its number and arguments, what it returned, and the names it
// was given (the first and second path arguments of the calls that take them).
struct Call {
    uint64_t nr = 0;
    uint64_t args[6] = {};
    int64_t ret = 0;
    std::string name, name2;
};

// A text of the traced process at address at.
std::string peek_text(pid_t pid, uint64_t at) {
    std::string text;
    for (; text.size() < 4096; at += sizeof(long)) {
        errno = 0;
        long word = ptrace(PTRACE_PEEKDATA, pid, reinterpret_cast<void*>(at), nullptr);
        if (errno) break;
        for (size_t i = 0; i < sizeof word; ++i) {
            char c = reinterpret_cast<const char*>(&word)[i];
            if (!c) return text;
            text += c;
        }
    }
    return text;
}

// The path arguments worth naming: the openat family's second, the renames' second and fourth.
void name_arguments(pid_t pid, Call& c) {
    switch (c.nr) {
    case SYS_openat:
        c.name = peek_text(pid, c.args[1]);
        break;
#ifdef SYS_renameat
    case SYS_renameat:
#endif
    case SYS_renameat2:
        c.name = peek_text(pid, c.args[1]);
        c.name2 = peek_text(pid, c.args[3]);
        break;
#ifdef SYS_rename
    case SYS_rename:
        c.name = peek_text(pid, c.args[0]);
        c.name2 = peek_text(pid, c.args[1]);
        break;
#endif
#ifdef SYS_open
    case SYS_open:
        c.name = peek_text(pid, c.args[0]);
        break;
#endif
    default:
        break;
    }
}

struct HelperRun {
    bool started = false; // the helper reached the save
    bool killed = false;  // killed at the system call stop asked for (else it ran to its end)
    int stops = 0;        // system call stops seen in the save
};

// Runs the helper in dir with seed under ptrace; kills it at system call stop killAt of the
// save (1 is the entry of its first call, 2 its exit, ...), or lets it end when killAt is 0.
// With calls, the save's system calls are recorded there.
// The helper is program (the save's unless given), with extra as a third argument.
HelperRun run_helper(const fs::path& dir, int seed, int killAt, std::vector<Call>* calls = nullptr,
                     const char* program = KILL_SAVE_HELPER, const char* extra = nullptr) {
    HelperRun run;
    std::string seedText = std::to_string(seed);
    pid_t pid = fork();
    if (pid == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(111);
        execl(program, program, dir.c_str(), seedText.c_str(), extra, nullptr);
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
        if (calls) {
            __ptrace_syscall_info info{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) continue;
            if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                Call c;
                c.nr = info.entry.nr;
                std::copy(std::begin(info.entry.args), std::end(info.entry.args), c.args);
                name_arguments(pid, c);
                calls->push_back(c);
            } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && !calls->empty()) {
                calls->back().ret = info.exit.rval;
            }
        }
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

// Makes what killed saves left in the folder look as old as the sweep wants a file of a
// killed save to be: a file changed moments ago may be another save's at work.
void age_leftovers(const fs::path& dir, const std::set<std::string>& kept) {
    for (const std::string& name : others_in(dir, kept))
        if (fs::is_regular_file(fs::symlink_status(dir / name)))
            fs::last_write_time(dir / name,
                                fs::file_time_type::clock::now() - std::chrono::hours(1));
}

class KilledSave : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        dir = make_scratch_dir("ktotam-kill");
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
            else // old enough for the sweep: this save is killed while it takes them, too
                age_leftovers(folder, {file.filename()});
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
                age_leftovers(folder, {file.filename()});
                Bytes next = table_after(read_file(file), seed);
                ASSERT_FALSE(run_helper(dir, seed++, 0).killed);
                ASSERT_EQ(read_file(file), next) << "after the save killed at stop " << killAt;
                ASSERT_EQ(leftovers(), std::set<std::string>{})
                    << "after the save killed at stop " << killAt;
            }
        }
        // The leftovers of a whole sweep of killed saves go with the next save.
        age_leftovers(folder, {file.filename()});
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

// Whether the call takes the exclusive lock of a folder (a descriptor opened with O_DIRECTORY),
// and whether it lets the lock of the folder descriptor go.
bool locks_folder(const Call& c, const std::map<int64_t, const Call*>& opened) {
    auto fd = static_cast<int64_t>(c.args[0]);
    auto by = opened.find(fd);
    return c.nr == SYS_flock && c.ret == 0 && (c.args[1] & LOCK_EX) && by != opened.end() &&
           (by->second->args[2] & O_DIRECTORY);
}
bool lets_folder_go(const Call& c, int64_t folder) {
    auto fd = static_cast<int64_t>(c.args[0]);
    return fd == folder && (c.nr == SYS_close || (c.nr == SYS_flock && (c.args[1] & LOCK_UN)));
}

// What is wrong with the system calls of one whole save over an existing record file, or ""
// when it is safe: the folder's lock taken before the record file is opened to be read, and
// not let go before the rename; the temporary file made new (O_CREAT with O_EXCL and
// O_NOFOLLOW, so no planted file or link stands in for it); its data flushed before the
// rename; the folder flushed after it. The temporary file's name goes to temp.
std::string wrong_in_save(const std::vector<Call>& calls, std::string& temp) {
    std::map<int64_t, const Call*> opened; // open descriptors by what opened them
    std::optional<size_t> lockAt, readAt, renameAt, tempSyncAt, folderSyncAt, lastWriteAt;
    int64_t folder = -1, tempFd = -1;
    bool letGo = false;
    for (size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        auto fd = static_cast<int64_t>(c.args[0]);
        if (c.nr == SYS_openat && c.ret >= 0) {
            opened[c.ret] = &c;
            if (c.name == RECORD_FILE && !(c.args[2] & O_CREAT) && !readAt) readAt = i;
        } else if (!lockAt && locks_folder(c, opened)) {
            lockAt = i;
            folder = fd;
        } else if (lets_folder_go(c, folder)) {
            if (lockAt && !renameAt) letGo = true;
        } else if ((c.nr == SYS_renameat2
#ifdef SYS_renameat
                    || c.nr == SYS_renameat
#endif
                    ) &&
                   c.ret == 0 && c.name2 == RECORD_FILE) {
            renameAt = i;
            temp = c.name;
            for (auto& [open, by] : opened)
                if (by->name == temp) tempFd = open;
        } else if (c.nr == SYS_write && opened.count(fd) && !renameAt) {
            lastWriteAt = i;
        } else if (c.nr == SYS_fsync && c.ret == 0) {
            if (!renameAt && opened.count(fd) && !(opened[fd]->args[2] & O_DIRECTORY))
                tempSyncAt = i;
            if (renameAt && fd == folder) folderSyncAt = i;
        }
    }
    if (!renameAt) return "no rename over the record file";
    std::string wrong;
    if (!lockAt) wrong += "no lock taken on the folder; ";
    if (!readAt) wrong += "the record file not read; ";
    if (lockAt && readAt && *lockAt > *readAt) wrong += "the record file read before the lock; ";
    if (letGo) wrong += "the lock let go before the rename; ";
    if (tempFd < 0) {
        wrong += "the renamed file not opened by its name; ";
    } else {
        uint64_t flags = opened[tempFd]->args[2];
        const uint64_t fresh = O_CREAT | O_EXCL | O_NOFOLLOW;
        if ((flags & fresh) != fresh)
            wrong += "the temporary file opened without O_CREAT|O_EXCL|O_NOFOLLOW; ";
    }
    if (!tempSyncAt || (lastWriteAt && *tempSyncAt < *lastWriteAt))
        wrong += "the data not flushed before the rename; ";
    if (!folderSyncAt) wrong += "the folder not flushed after the rename; ";
    return wrong;
}

TEST_F(KilledSave, SaveMakesItsSystemCallsInASafeOrder) {
    std::set<std::string> temps;
    for (int seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("save " + std::to_string(seed));
        Bytes fresh = table_after(read_file(dir / RECORD_FILE), seed);
        std::vector<Call> calls;
        HelperRun run = run_helper(dir, seed, 0, &calls);
        ASSERT_TRUE(run.started);
        if (seed == 1) { // the first save made the file; from now on there is one to read
            ASSERT_EQ(read_file(dir / RECORD_FILE), fresh);
            continue;
        }
        std::string temp;
        EXPECT_EQ(wrong_in_save(calls, temp), "");
        temps.insert(temp);
        ASSERT_EQ(read_file(dir / RECORD_FILE), fresh);
    }
    EXPECT_EQ(temps.size(), 2u) << "the temporary file has the same name in every save";
}

// The journal before and after each append, as a text.
std::string journal_text(const fs::path& dir) {
    auto bytes = read_file(dir / JOURNAL_FILE);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST_F(KilledSave, TheJournalIsTheOldOneOrHasTheNewLineWhole) {
    int seed = 1, killedRuns = 0;
    for (bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "no journal yet" : "a journal of lines");
        for (int killAt = 1;; ++killAt) {
            if (fresh) fs::remove(dir / JOURNAL_FILE);
            std::string old = journal_text(dir);
            std::string line = line_of(seed);
            HelperRun run = run_helper(dir, seed++, killAt, nullptr, KILL_APPEND_HELPER);
            ASSERT_TRUE(run.started);
            std::string now = journal_text(dir);
            ASSERT_TRUE(now == old || now == old + line) << "killed at stop " << killAt;
            if (!run.killed) {
                ASSERT_EQ(now, old + line);
                break;
            }
            ++killedRuns;
        }
    }
    EXPECT_GE(killedRuns, 20);
}

// What is wrong with the system calls of one append, or "" when it is safe: the folder's lock
// taken before the journal is opened, and held until the end; the journal opened with O_APPEND
// and O_NOFOLLOW; the line in one write of its whole length; that write flushed before the lock
// is let go; and where the write falls short, the journal cut back to where the line began.
std::string wrong_in_append(const std::vector<Call>& calls, size_t lineSize, uint64_t oldSize,
                            bool shortWrite) {
    std::map<int64_t, const Call*> opened;
    std::optional<size_t> lockAt, openAt, writeAt, syncAt, cutAt, letGoAt;
    int64_t folder = -1, journal = -1;
    int writes = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        auto fd = static_cast<int64_t>(c.args[0]);
        if (c.nr == SYS_openat && c.ret >= 0) {
            opened[c.ret] = &c;
            if (c.name == JOURNAL_FILE && !openAt) {
                openAt = i;
                journal = c.ret;
            }
        } else if (!lockAt && locks_folder(c, opened)) {
            lockAt = i;
            folder = fd;
        } else if (lets_folder_go(c, folder)) {
            if (!letGoAt) letGoAt = i;
        } else if ((c.nr == SYS_write || c.nr == SYS_pwrite64 || c.nr == SYS_writev) &&
                   fd == journal) {
            ++writes;
            if (!writeAt) writeAt = i;
            if (c.nr != SYS_write || c.args[2] != lineSize)
                return "the line not given to one write whole";
        } else if ((c.nr == SYS_fsync || c.nr == SYS_fdatasync) && fd == journal && writeAt &&
                   !syncAt) {
            syncAt = i;
        } else if (c.nr == SYS_ftruncate && fd == journal && c.args[1] == oldSize) {
            cutAt = i;
        }
    }
    if (!openAt) return "the journal not opened";
    std::string wrong;
    const Call& open = calls[*openAt];
    if ((open.args[2] & (O_APPEND | O_NOFOLLOW)) != (O_APPEND | O_NOFOLLOW))
        wrong += "the journal opened without O_APPEND|O_NOFOLLOW; ";
    if (!lockAt || *lockAt > *openAt) wrong += "the journal opened before the folder's lock; ";
    if (writes != 1) wrong += std::to_string(writes) + " writes of the line; ";
    if (!shortWrite && (!syncAt || (letGoAt && *letGoAt < *syncAt)))
        wrong += "the line not flushed under the lock; ";
    if (letGoAt && writeAt && *letGoAt < *writeAt) wrong += "the lock let go before the write; ";
    if (shortWrite && (!cutAt || *cutAt < *writeAt || (letGoAt && *letGoAt < *cutAt)))
        wrong += "a short write not cut back under the lock; ";
    if (!shortWrite && cutAt) wrong += "a whole write cut back; ";
    return wrong;
}

TEST_F(KilledSave, AppendMakesItsSystemCallsInASafeOrder) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "a disk with room for a part of the line" : "a disk with room");
        for (int seed = 1; seed <= 2; ++seed) {
            std::string old = journal_text(dir), line = line_of(seed);
            std::vector<Call> calls;
            HelperRun run =
                run_helper(dir, seed, 0, &calls, KILL_APPEND_HELPER, full ? "full" : nullptr);
            ASSERT_TRUE(run.started);
            EXPECT_EQ(wrong_in_append(calls, line.size(), old.size(), full), "");
            EXPECT_EQ(journal_text(dir), full ? old : old + line);
        }
    }
}

} // namespace
