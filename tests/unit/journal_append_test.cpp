// SPDX-License-Identifier: GPL-3.0-or-later
// Appending to the journal: several programs at once, and a rewrite between appends.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sys/services.h"
#include "tests/unit/test_support.h"

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A line of writer w, its n-th: long enough that a torn write would show.
std::string line_of(int w, int n) {
    return std::to_string(w) + ":" + std::to_string(n) + ":" +
           std::string(6000, static_cast<char>('a' + w)) + "\n";
}

TEST(JournalAppend, ProgramsAppendingAtOnceEachKeepEveryLineWhole) {
    std::string path = scratch_dir() + "/journal.jsonl";
    constexpr int WRITERS = 6, LINES = 60;
    std::vector<std::function<int()>> writers;
    for (int w = 0; w < WRITERS; ++w)
        writers.push_back([&, w] {
            for (int n = 0; n < LINES; ++n) {
                std::string line = line_of(w, n);
                if (!sys_append_file(path.c_str(), line.data(), line.size())) return 1;
            }
            return 0;
        });
    EXPECT_TRUE(run_together(writers));
    std::istringstream in(read_text(path));
    std::vector<int> next(WRITERS, 0);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        int w = line[0] - '0';
        ASSERT_TRUE(w >= 0 && w < WRITERS) << line.substr(0, 20);
        // Each writer's lines come whole and in its order.
        ASSERT_EQ(line + "\n", line_of(w, next[w]));
        ++next[w];
    }
    EXPECT_EQ(lines, WRITERS * LINES);
}

TEST(JournalAppend, AnAppendAfterARewriteGoesIntoTheNewFile) {
    std::string path = scratch_dir() + "/journal.jsonl";
    ASSERT_TRUE(sys_append_file(path.c_str(), "one\n", 4));
    ASSERT_TRUE(sys_rewrite_file(path.c_str(), [](const std::string& old, std::string& out) {
        // Byte by byte: GCC 12 at -O3 takes string copies here for overlapping ones.
        out.push_back('[');
        for (size_t i = 0; i + 1 < old.size(); ++i) out.push_back(old[i]);
        out.push_back(']');
        out.push_back('\n');
        return true;
    }));
    ASSERT_TRUE(sys_append_file(path.c_str(), "two\n", 4));
    EXPECT_EQ(read_text(path), "[one]\ntwo\n");
    // A rewrite that declines leaves the file alone.
    EXPECT_FALSE(sys_rewrite_file(path.c_str(), [](const std::string&, std::string& out) {
        out = "lost";
        return false;
    }));
    EXPECT_EQ(read_text(path), "[one]\ntwo\n");
}

// The rewrite a piece at a time: what is appended while the new file is built is carried over
// to its end; a failure midway (the rewrite giving up, a write the system refuses) leaves the
// old file whole and no temporary file beside it.
TEST(JournalAppend, ARewriteInPiecesKeepsTheOldFileUntilItIsWhole) {
    std::string dir = scratch_dir();
    std::string path = dir + "/journal.jsonl";
    std::string old(200000, 'o');
    old += "\n";
    ASSERT_TRUE(sys_append_file(path.c_str(), old.data(), old.size()));
    auto copy_upper = [](const FileReread& reread, const FilePiece& write) {
        return reread([&](const char* bytes, size_t size) {
            std::string up(bytes, size);
            for (char& c : up) c = c == 'o' ? 'O' : c;
            return write(up.data(), up.size());
        });
    };
    auto only_the_journal = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        return names == std::vector<std::string>{"journal.jsonl"};
    };
    // The rewrite giving up halfway, after writing.
    EXPECT_FALSE(sys_rewrite_file_pieces(path.c_str(), [](const FileReread&, const FilePiece& w) {
        w("half", 4);
        return false;
    }));
    EXPECT_EQ(read_text(path), old);
    EXPECT_TRUE(only_the_journal());
    // A write refused by the system: files may not grow past 64 KiB.
    struct rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    struct rlimit small = was;
    small.rlim_cur = 65536;
    void (*before)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = sys_rewrite_file_pieces(path.c_str(), copy_upper);
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, before);
    EXPECT_FALSE(written);
    EXPECT_NE(std::string(sys_file_problem()), "");
    EXPECT_EQ(read_text(path), old);
    EXPECT_TRUE(only_the_journal());
    // An append while the new file is built waits for no lock and is kept at the end.
    EXPECT_TRUE(sys_rewrite_file_pieces(path.c_str(), [&](const FileReread& r, const FilePiece& w) {
        return copy_upper(r, w) && sys_append_file(path.c_str(), "two\n", 4);
    }));
    std::string upper(200000, 'O');
    EXPECT_EQ(read_text(path), upper + "\ntwo\n");
    EXPECT_TRUE(only_the_journal());
    // A file replaced meanwhile is not written over: the rewrite is made again from the new one.
    bool replace = true;
    EXPECT_TRUE(sys_rewrite_file_pieces(path.c_str(), [&](const FileReread& r, const FilePiece& w) {
        if (replace && !sys_replace_file(path.c_str(), "oo\n", 3)) return false;
        replace = false;
        return copy_upper(r, w);
    }));
    EXPECT_EQ(read_text(path), "OO\n");
    EXPECT_TRUE(only_the_journal());
}

// A file cut short in the middle of a line (by an editor, a crash of an older build): the next
// line starts on a line of its own, and the cut one stays as it was.
TEST(JournalAppend, ALineIsNeverGluedToALineCutShort) {
    std::string path = scratch_dir() + "/journal.jsonl";
    ASSERT_TRUE(sys_append_file(path.c_str(), "{\"cut", 5));
    ASSERT_TRUE(sys_append_file(path.c_str(), "one\n", 4));
    ASSERT_TRUE(sys_append_file(path.c_str(), "two\n", 4));
    EXPECT_EQ(read_text(path), "{\"cut\none\ntwo\n");
}

TEST(JournalAppend, OnlyARegularFileIsAppendedTo) {
    std::string dir = scratch_dir();
    EXPECT_FALSE(sys_append_file(dir.c_str(), "x\n", 2)); // a folder
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(sys_append_file(fifo.c_str(), "x\n", 2)); // and it does not wait for a reader
    EXPECT_FALSE(sys_append_file((dir + "/no/such/folder/j").c_str(), "x\n", 2));
}

} // namespace
