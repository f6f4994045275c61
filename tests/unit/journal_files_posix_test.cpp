// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's file under the record file's rules: what stands at its place (a FIFO, a folder,
// links), a lock another program holds, a full disk, starts folding while games end, and the
// report written over an old one; each time what was not kept is said.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/observer.h"
#include "game/results.h"
#include "journal/commands.h"
#include "journal/journal.h"
#include "journal/summary.h"
#include "sys/services.h"
#include "tests/unit/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t NOW = 1766655000; // 2025-12-25T09:30:00Z

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string game_line(int score) {
    JournalEntry e;
    e.started = NOW;
    e.mode = 1;
    e.score = score;
    e.ended = "won";
    e.chars["а"] = CharacterLog{1, 1, 0, {500}, {}};
    return entry_line(e) + "\n";
}

// What the program said on standard error while done ran (in a child process).
std::string stderr_of(const std::function<void()>& done) {
    char name[] = "/tmp/ktotam-stderr.XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return "no file for stderr";
    std::fflush(stderr);
    int saved = dup(2);
    dup2(fd, 2);
    done();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(fd);
    std::string said = read_text(name);
    unlink(name);
    return said;
}

// One game as the game tells the journal of it: started, ended, its results over (record
// says whether its record was kept).
void one_game(bool record) {
    journal_observe({.kind = GameEventKind::START, .mode = 1});
    journal_observe({.kind = GameEventKind::END, .ended = GameEnd::BACKSPACE, .score = 7});
    journal_observe({.kind = GameEventKind::RECORD, .record = record});
}

// What stands at the journal's place instead of a file of its own.
struct Place {
    const char* what;
    std::function<std::string(const std::string& dir, const std::string& path)> make;
    const char* problem; // what the refusal says, or null where the journal is kept
};

class JournalAtItsPlace : public ::testing::TestWithParam<Place> {};

// A FIFO, a folder or a link the system would not follow: appends and reads are refused
// with a clear word, at once, and the game goes on; what the refusals leave stays as it was.
TEST_P(JournalAtItsPlace, IsRefusedClearlyOrKeptNeverWaitedFor) {
    const Place& p = GetParam();
    std::string dir = scratch_dir();
    std::string path = dir + "/" + JOURNAL_FILE;
    std::string outcome = in_child(
        [&]() -> std::string {
            std::string why = p.make(dir, path);
            if (!why.empty()) return why;
            std::string wrong;
            std::string line = game_line(5);
            bool appended = sys_append_file(path.c_str(), line.data(), line.size());
            if (appended != !p.problem) wrong += "appended: " + std::to_string(appended) + "; ";
            if (p.problem && std::string(sys_file_problem()) != p.problem)
                wrong += std::string("the append said: ") + sys_file_problem() + "; ";
            JournalRead r;
            bool read = read_journal_file(path, r);
            if (read != !p.problem) wrong += "read: " + std::to_string(read) + "; ";
            if (p.problem && std::string(sys_file_problem()) != p.problem)
                wrong += std::string("the read said: ") + sys_file_problem() + "; ";
            if (!p.problem && r.games.size() != 1) wrong += "the game not read back; ";
            // A whole game told to the journal there: it ends, and says what it did not keep.
            journal_start(path);
            std::string said = stderr_of([] { one_game(true); });
            journal_stop();
            std::string expected =
                p.problem ? std::string("ktotam: this game's journal line was not kept in ") +
                                path + ": " + p.problem + "\n"
                          : "";
            if (said != expected) wrong += "said \"" + said + "\"; ";
            if (!p.problem && read_journal_file(path, r) && r.games.size() != 2)
                wrong += "the game's line not kept; ";
            return wrong;
        },
        10);
    if (skipped(outcome)) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "");
}

INSTANTIATE_TEST_SUITE_P(
    Journal, JournalAtItsPlace,
    ::testing::Values(Place{"AFifo",
                            [](const std::string&, const std::string& path) {
                                return mkfifo(path.c_str(), 0600) == 0 ? "" : "skip: no FIFO here";
                            },
                            "it is no regular file"},
                      Place{"AFolder",
                            [](const std::string&, const std::string& path) {
                                fs::create_directory(path);
                                return std::string();
                            },
                            "it is a folder"},
                      // A link of the player's own to a file not made yet is followed, as the
                      // record save follows it: the file is made where it leads.
                      Place{"ADanglingLinkOfThePlayers",
                            [](const std::string& dir, const std::string& path) {
                                fs::create_directory(dir + "/elsewhere");
                                fs::create_symlink(dir + "/elsewhere/journal", path);
                                return std::string();
                            },
                            nullptr},
                      // Another user's link in a folder everyone may write, as /tmp is, is never
                      // followed: the file it leads to stays untouched.
                      Place{"AnotherUsersLinkInASharedFolder",
                            [](const std::string& dir, const std::string& path) -> std::string {
                                if (geteuid() != 0)
                                    return "skip: only the superuser can make another user's link";
                                fs::create_directory(dir + "/private");
                                write_text(dir + "/private/victim", "keep\n");
                                // The journal's folder is one everyone may write, and the link is
                                // nobody's.
                                if (chmod(dir.c_str(), 01777) != 0 ||
                                    symlink((dir + "/private/victim").c_str(), path.c_str()) != 0 ||
                                    lchown(path.c_str(), 65534, 65534) != 0)
                                    return "skip: the link cannot be made";
                                return "";
                            },
                            "it is a link that is not followed"}),
    [](const auto& info) { return std::string(info.param.what); });

// Another program holds the lock for 30 s: the append gives up after the bounded wait (set
// short here) with nothing written, even with signals arriving all the while; the game's end
// says its line was not kept; once the lock is free the next game's line is kept.
TEST(JournalLock, HeldByAnotherProgramIsWaitedForABoundedTimeThenTheGameGoesOn) {
    std::string dir = scratch_dir();
    std::string path = dir + "/" + JOURNAL_FILE;
    std::string before = game_line(1);
    write_text(path, before);
    std::string outcome = in_child(
        [&]() -> std::string {
            pid_t holder = hold_folder_lock(dir);
            if (holder < 0) return "the lock was not taken";
            std::string wrong;
            sys_set_lock_wait(300);
            // A signal every millisecond, without SA_RESTART: each one cuts the wait short.
            struct sigaction tick {};
            tick.sa_handler = [](int) {};
            sigaction(SIGALRM, &tick, nullptr);
            itimerval every{{0, 1000}, {0, 1000}};
            setitimer(ITIMER_REAL, &every, nullptr);
            std::string line = game_line(2);
            if (sys_append_file(path.c_str(), line.data(), line.size()))
                wrong += "appended while the lock was held; ";
            if (std::string(sys_file_problem()) != "another program holds its lock")
                wrong += std::string("said: ") + sys_file_problem() + "; ";
            itimerval off{};
            setitimer(ITIMER_REAL, &off, nullptr);
            journal_start(path);
            std::string said = stderr_of([] { one_game(false); });
            if (said != "ktotam: this game's journal line was not kept in " + path +
                            ": another program holds its lock\n")
                wrong += "the game's end said \"" + said + "\"; ";
            if (read_text(path) != before) wrong += "the journal changed under the lock; ";
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
            said = stderr_of([] { one_game(false); });
            journal_stop();
            if (!said.empty()) wrong += "with the lock free, said \"" + said + "\"; ";
            JournalRead r;
            if (!read_journal_file(path, r) || r.games.size() != 2 || r.games[1].record)
                wrong += "the next game's line was not kept as it was; ";
            return wrong;
        },
        20); // far less than the lock is held: a wait without bound fails here
    EXPECT_EQ(outcome, "");
}

// A disk that fills up (a small tmpfs of its own, or a limit on the file's size where no
// tmpfs can be mounted): the line that does not fit is cut back whole, the file stays as it
// was, the loss is said; with room again the next line is kept.
TEST(JournalDisk, AFullDiskLeavesNoCutLineAndSaysTheLoss) {
    for (bool tmpfs : {true, false}) {
        SCOPED_TRACE(tmpfs ? "a full tmpfs" : "a file-size limit");
        std::string dir = scratch_dir() + "/disk";
        fs::create_directory(dir);
        std::string path = dir + "/" + JOURNAL_FILE;
        std::string outcome = in_child([&]() -> std::string {
            std::string old;
            for (int i = 0; i < 10; ++i) old += game_line(i);
            // A line of another program's that leaves 20 bytes of the file's last page of disk:
            // the next line begins to fit.
            std::string pad = "{\"pad\":\"\"}\n";
            pad.insert(8, 4096 - 20 - (old.size() + pad.size()) % 4096, 'x');
            old += pad;
            std::string filler = dir + "/filler";
            if (tmpfs) {
                std::string why = mount_small_disk(dir, "64k");
                if (!why.empty()) return why;
                write_text(path, old);
                // Fill the disk up, to its last byte.
                int fd = open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
                std::vector<char> block(4096, 'x');
                while (write(fd, block.data(), block.size()) > 0) {
                }
                while (write(fd, block.data(), 1) > 0) {
                }
                close(fd);
            } else {
                write_text(path, old);
                std::signal(SIGXFSZ, SIG_IGN);
                // Room for a part of the next line only.
                rlimit limit{static_cast<rlim_t>(old.size() + 40), RLIM_INFINITY};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "skip: no file-size limit";
            }
            std::string wrong;
            journal_start(path);
            std::string said = stderr_of([] { one_game(true); });
            if (said.find("ktotam: this game's journal line was not kept in " + path + ": ") != 0)
                wrong += "said \"" + said + "\"; ";
            if (read_text(path) != old) wrong += "the journal is not as it was; ";
            if (tmpfs) { // and a record: not kept, and said so
                if (chdir(dir.c_str()) != 0) return "no folder";
                bool saved = true;
                said = stderr_of([&] { saved = save_record(30000, "Full disk...."); });
                if (saved || said != std::string("ktotam: the record was not kept in ") +
                                         RECORD_FILE + ": No space left on device\n")
                    wrong += "the record's loss: \"" + said + "\"; ";
            }
            // With room again.
            if (tmpfs) {
                unlink(filler.c_str());
            } else {
                rlimit none{RLIM_INFINITY, RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &none);
            }
            said = stderr_of([] { one_game(true); });
            journal_stop();
            JournalRead r;
            if (!said.empty() || !read_journal_file(path, r) || r.games.size() != 11 ||
                r.damaged + r.truncated != 0)
                wrong += "with room again the line was not kept whole; ";
            return wrong;
        });
        if (skipped(outcome)) {
            std::printf("%s\n", outcome.c_str());
            continue;
        }
        EXPECT_EQ(outcome, "");
    }
}

// A record whose file cannot be written (a folder stands at its place): its loss is said, and
// the save does not call it saved.
TEST(JournalDisk, ARecordThatCannotBeSavedIsSaidAndNotReportedSaved) {
    std::string dir = scratch_dir();
    std::string outcome = in_child([&]() -> std::string {
        if (chdir(dir.c_str()) != 0) return "no folder";
        fresh_machine();
        std::string wrong;
        // The record file's place is a folder: no save can be made there.
        fs::create_directory(dir + "/" + RECORD_FILE);
        std::string said = stderr_of([&] {
            if (save_record(30000, "Kept nowhere.")) wrong += "the record was said to be saved; ";
        });
        if (said !=
            std::string("ktotam: the record was not kept in ") + RECORD_FILE + ": it is a folder\n")
            wrong += "said \"" + said + "\"; ";
        return wrong;
    });
    EXPECT_EQ(outcome, "");
}

// The report over an old one on a full disk: the old report stays whole, no temporary file is
// left, and the loss is said.
TEST(JournalReport, OnAFullDiskTheOldReportStays) {
    std::string dir = scratch_dir() + "/disk";
    fs::create_directory(dir);
    std::string outcome = in_child([&]() -> std::string {
        std::string why = mount_small_disk(dir, "256k");
        bool limited = !why.empty();
        std::string journal = dir + "/" + JOURNAL_FILE, report = dir + "/report.html";
        std::string lines;
        for (int i = 0; i < 20; ++i) lines += game_line(i);
        write_text(journal, lines);
        write_text(report, "<html>the old report</html>\n");
        if (limited) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{4096, RLIM_INFINITY};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "skip: no file-size limit";
        } else {
            int fd = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
            std::vector<char> block(4096, 'x');
            while (write(fd, block.data(), block.size()) > 0) {
            }
            while (write(fd, block.data(), 1) > 0) {
            }
            close(fd);
        }
        std::string wrong;
        int status = 0;
        std::string said = stderr_of([&] { status = journal_write_report(journal, report); });
        if (status != 1) wrong += "the report was said to be written; ";
        if (said.find("ktotam: the report " + report + " cannot be written: ") != 0)
            wrong += "said \"" + said + "\"; ";
        if (read_text(report) != "<html>the old report</html>\n")
            wrong += "the old report changed; ";
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename();
            if (name != JOURNAL_FILE && name != "report.html" && name != "filler")
                wrong += "left " + name + "; ";
        }
        return wrong;
    });
    if (skipped(outcome)) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "");
}

// Two starts fold a long journal at the same moment while four games append their lines: the
// folds follow one another under the lock, each on the file as it is then, and no game's line
// is lost or counted twice.
TEST(JournalFold, TwoStartsFoldingWhileGamesEndKeepEveryGame) {
    std::string dir = scratch_dir();
    std::string path = dir + "/" + JOURNAL_FILE;
    constexpr int BEFORE = JOURNAL_KEEP_GAMES + JOURNAL_FOLD_SLACK + 500;
    constexpr int WRITERS = 4, LINES = 150, FOLDERS = 2;
    std::string text;
    for (int i = 0; i < BEFORE; ++i) text += game_line(i % 100);
    write_text(path, text);
    std::vector<std::function<int()>> jobs;
    for (int f = 0; f < FOLDERS; ++f)
        jobs.push_back([&] { return fold_journal_file(path) ? 0 : 1; });
    for (int w = 0; w < WRITERS; ++w)
        jobs.push_back([&] {
            // Spread over the time the folds take, so that some lines come while they work.
            for (int n = 0; n < LINES; ++n) {
                std::string line = game_line(n);
                if (!sys_append_file(path.c_str(), line.data(), line.size())) return 1;
                usleep(2000);
            }
            return 0;
        });
    EXPECT_TRUE(run_together(jobs));
    JournalRead r;
    ASSERT_TRUE(read_journal_file(path, r));
    ASSERT_TRUE(r.folded.has_value()) << "no fold was made";
    EXPECT_EQ(r.folded->folded.games + static_cast<int64_t>(r.games.size()),
              BEFORE + WRITERS * LINES);
    EXPECT_EQ(r.damaged + r.foreign + r.truncated, 0);
}

} // namespace
