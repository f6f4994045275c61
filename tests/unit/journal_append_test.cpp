// SPDX-License-Identifier: GPL-3.0-or-later
// Appending to the journal: several programs at once, and a rewrite between appends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
