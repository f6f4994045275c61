// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time services: the tick clock and delays on the virtual clock, the random sequence,
// file streams and their indicators, which files open, whole-file replacement and every kind
// of file it may meet, the heap and its failure hook, the console line, exit and abort.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gfx/cp866.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sys/keyboard.h"
#include "sys/services.h"
#include "tests/unit/test_support.h"

namespace {

class Services : public ::testing::Test {
  protected:
    void SetUp() override { fresh_machine(); }
    void TearDown() override { sys_fail_allocations_after(-1); }
};

// Sleeps ms milliseconds of virtual time in pieces the 16-bit sleep can take.
void sleep_long(uint64_t ms) {
    while (ms > 0) {
        uint16_t piece = ms > 60000 ? 60000 : static_cast<uint16_t>(ms);
        platform_sleep(piece);
        ms -= piece;
    }
}

struct TickCase {
    uint64_t ms;
    int32_t ticks;
};

TEST_F(Services, TickClockCountsEighteenPointTwoPerSecond) {
    // One tick is 54.945 ms: the first ends between 54 and 55 ms.
    const TickCase cases[] = {{0, 0},       {54, 0},       {55, 1},          {1000, 18},
                              {10000, 182}, {60000, 1092}, {3600000, 65520}, {86400000, 1572480}};
    for (const auto& c : cases) {
        fresh_machine();
        sleep_long(c.ms);
        EXPECT_EQ(sys_ticks(), c.ticks) << c.ms << " ms";
    }
}

// The BIOS counted ticks since midnight and started again from 0 there; the frame pacing
// would stall at that moment. Here the count goes by the time since start-up alone: runs that
// start at noon and three seconds before midnight count alike, past the midnight too.
TEST_F(Services, TickClockGoesByTheTimeSinceStartNotTheTimeOfDay) {
    auto ticks_after_sleeps = [](int64_t startTime) {
        fresh_machine(startTime);
        std::vector<int32_t> ticks;
        for (int i = 0; i < 200; ++i) {
            platform_sleep(static_cast<uint16_t>(1 + i % 37));
            ticks.push_back(sys_ticks());
        }
        return ticks;
    };
    const int64_t day = 86400;
    std::vector<int32_t> beforeMidnight = ticks_after_sleeps(20000 * day - 3);
    EXPECT_EQ(beforeMidnight, ticks_after_sleeps(20000 * day + day / 2));
    EXPECT_TRUE(std::is_sorted(beforeMidnight.begin(), beforeMidnight.end()));
    EXPECT_GT(sys_time(), 20000 * day + 3) << "the runs went past a midnight";
}

// A program left running for weeks: the millisecond count of 32 bits wraps after 49.7 days,
// and the tick count must not go back with it (the frame pacing would stall for weeks).
TEST_F(Services, TickClockKeepsCountingPastFiftyDays) {
    const uint64_t day = 86400000;
    sleep_long(49 * day);
    int32_t before = sys_ticks();
    EXPECT_EQ(before, 77051520); // 49 days of 18.2 ticks a second
    sleep_long(2 * day);
    EXPECT_GT(sys_ticks(), before);
}

TEST_F(Services, CalendarTimeFollowsTheVirtualClock) {
    fresh_machine(1234567);
    EXPECT_EQ(sys_time(), 1234567);
    platform_sleep(2500);
    EXPECT_EQ(sys_time(), 1234569);
}

TEST_F(Services, DelayWaitsAndLeavesKeysQueued) {
    ASSERT_TRUE(headless_push_key(0x1E61));                 // "a", typed before the delay
    headless_at(200000, [] { headless_push_key(0x1C0D); }); // Enter, typed during it
    uint64_t before = headless_now_us();
    sys_delay(500);
    EXPECT_GE(headless_now_us() - before, 500000u);
    EXPECT_EQ(kbd_read(), 'a');
    EXPECT_EQ(kbd_read(), 0x0D);
    EXPECT_EQ(kbd_peek(), 0);
}

TEST_F(Services, RandomSequenceRepeatsFromItsSeedAndStaysInRange) {
    auto run = [](uint16_t seed) {
        sys_srand(seed);
        std::vector<int16_t> values;
        for (int i = 0; i < 2000; ++i) values.push_back(sys_rand());
        return values;
    };
    for (uint16_t seed : {uint16_t{0}, uint16_t{1}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
        auto first = run(seed);
        EXPECT_EQ(run(seed), first) << "seed " << seed;
        int16_t low = 32767, high = 0;
        for (int16_t v : first) {
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 32767);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        // The whole range is used, not only a corner of it.
        EXPECT_LT(low, 1000);
        EXPECT_GT(high, 31000);
    }
    EXPECT_NE(run(1), run(2));
}

// 208 bytes as a record file of 13 records might hold them.
std::vector<uint8_t> thirteen_like() {
    std::vector<uint8_t> b(208);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>('A' + i % 26);
    return b;
}

// Opens a scratch file holding bytes for reading.
Stream* open_with(const std::vector<uint8_t>& bytes) {
    std::string path = scratch_dir() + "/data.bin";
    write_bytes(path, bytes);
    return sys_fopen(path.c_str(), "rb");
}

Stream* open_in_memory(const std::vector<uint8_t>& bytes) {
    return sys_open_bytes(bytes.data(), bytes.size());
}

// The two kinds of stream for reading, which read alike: a file, and bytes in memory.
const std::pair<const char*, Stream* (*)(const std::vector<uint8_t>&)> READERS[] = {
    {"a file", open_with}, {"bytes in memory", open_in_memory}};

TEST_F(Services, WordWithOneByteLeftIsFFFFAndSetsEndOfFile) {
    for (auto [what, open] : READERS) {
        SCOPED_TRACE(what);
        Stream* s = open({0x34, 0x12, 0x56});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(sys_getw(s), 0x1234);
        EXPECT_FALSE(sys_feof(s));
        EXPECT_EQ(sys_getw(s), 0xFFFF);
        EXPECT_TRUE(sys_feof(s));
        EXPECT_FALSE(sys_ferror(s));
        sys_fclose(s);
    }
}

TEST_F(Services, StoredFFFFWordReadsLikeTheEndButLeavesEndOfFileClear) {
    for (auto [what, open] : READERS) {
        SCOPED_TRACE(what);
        Stream* s = open({0xFF, 0xFF, 0x01});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(sys_getw(s), 0xFFFF);
        EXPECT_FALSE(sys_feof(s));
        sys_fclose(s);
    }
}

TEST_F(Services, ReadsThatTakeExactlyTheLastByteLeaveEndOfFileClear) {
    for (auto [what, open] : READERS) {
        SCOPED_TRACE(what);
        Stream* s = open({0x01, 0x02, 0x03, 0x04});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(sys_getc(s), 0x01);
        EXPECT_EQ(sys_getw(s), 0x0302);
        EXPECT_EQ(sys_getc(s), 0x04);
        EXPECT_FALSE(sys_feof(s));
        EXPECT_EQ(sys_getc(s), -1);
        EXPECT_TRUE(sys_feof(s));
        sys_fclose(s);

        s = open({0x01, 0x02, 0x03, 0x04});
        uint8_t block[4] = {};
        EXPECT_EQ(sys_fread(block, 2, 2, s), 2u);
        EXPECT_EQ(block[3], 0x04);
        EXPECT_FALSE(sys_feof(s));
        // A short block read counts whole items only, and one cut short by the end of the
        // file sets the indicator (the asset loader relies on it for a Picture cut short).
        EXPECT_EQ(sys_fread(block, 1, 4, s), 0u);
        EXPECT_TRUE(sys_feof(s));
        sys_fclose(s);

        s = open({0x01, 0x02, 0x03});
        EXPECT_EQ(sys_fread(block, 2, 2, s), 1u);
        EXPECT_TRUE(sys_feof(s));
        sys_fclose(s);
    }
}

TEST_F(Services, ABytesStreamCannotBeWrittenAndMayBeEmpty) {
    const uint8_t bytes[] = {0x34};
    Stream* s = sys_open_bytes(bytes, sizeof bytes);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sys_fwrite(bytes, 1, 1, s), 0u);
    EXPECT_EQ(sys_getc(s), 0x34);
    sys_fclose(s);

    s = sys_open_bytes(nullptr, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sys_getc(s), -1);
    EXPECT_TRUE(sys_feof(s));
    sys_fclose(s);
}

// A file larger than one read takes: it comes in piece by piece, byte for byte the same.
TEST_F(Services, AFileLargerThanOneReadIsReadWhole) {
    std::vector<uint8_t> bytes(size_t{9} << 20 | 12345);
    uint32_t x = 1;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    Stream* s = open_with(bytes);
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> back;
    std::vector<uint8_t> piece(777777);
    while (!sys_feof(s)) {
        int c = sys_getc(s);
        if (c >= 0) back.push_back(static_cast<uint8_t>(c));
        size_t n = sys_fread(piece.data(), 1, piece.size(), s);
        back.insert(back.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(n));
    }
    EXPECT_FALSE(sys_ferror(s));
    EXPECT_TRUE(back == bytes);
    sys_fclose(s);
}

TEST_F(Services, AReadTheSystemRefusesSetsTheErrorIndicator) {
    // A regular file whose first byte the system refuses to read: the memory of this process
    // at address 0.
    struct stat st;
    if (stat("/proc/self/mem", &st) != 0 || !S_ISREG(st.st_mode))
        GTEST_SKIP() << "no /proc/self/mem here";
    Stream* s = sys_fopen("/proc/self/mem", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sys_getc(s), -1);
    EXPECT_TRUE(sys_ferror(s));
    EXPECT_FALSE(sys_feof(s));
    uint8_t block[4];
    EXPECT_EQ(sys_fread(block, 1, 4, s), 0u);
    EXPECT_EQ(sys_getw(s), 0xFFFF);
    sys_fclose(s);
}

// Makes a Unix socket at path; false when the system does not let it.
bool make_socket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    bool made = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return made;
}

// A FIFO, a socket or a directory is no file to read or write: opening gives null, at once
// (a FIFO opened the plain way would wait for a writer forever, hence the time bound).
TEST_F(Services, OnlyRegularFilesOpenAndOpeningNeverWaits) {
    std::string dir = scratch_dir();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("fifo", (dir + "/link-to-fifo").c_str()), 0);
    std::filesystem::create_directory(dir + "/folder");
    bool socketMade = make_socket(dir + "/socket");
    write_bytes(dir + "/plain", {0x42});
    ASSERT_EQ(symlink("plain", (dir + "/link-to-plain").c_str()), 0);
    std::string outcome = in_child(
        [&]() -> std::string {
            std::string wrong;
            for (const char* name : {"fifo", "link-to-fifo", "folder", "socket"}) {
                if (std::string(name) == "socket" && !socketMade) continue;
                for (const char* mode : {"rb", "wb"}) {
                    Stream* s = sys_fopen((dir + "/" + name).c_str(), mode);
                    if (s) wrong += std::string(name) + " opened with " + mode + "; ";
                    sys_fclose(s);
                }
            }
            for (const char* name : {"plain", "link-to-plain"}) {
                Stream* s = sys_fopen((dir + "/" + name).c_str(), "rb");
                if (!s || sys_getc(s) != 0x42) wrong += std::string(name) + " not read; ";
                sys_fclose(s);
            }
            return wrong;
        },
        10);
    EXPECT_EQ(outcome, "");
    struct stat st;
    ASSERT_EQ(lstat((dir + "/fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Services, StreamsPassLineEndsAndEndOfTextUnchanged) {
    std::string path = scratch_dir() + "/raw.bin";
    const uint8_t bytes[] = {0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0xFF, 0x0D};
    Stream* w = sys_fopen(path.c_str(), "wb");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(sys_fwrite(bytes, 1, sizeof bytes, w), sizeof bytes);
    sys_fclose(w);
    EXPECT_EQ(read_bytes(path), std::vector<uint8_t>(std::begin(bytes), std::end(bytes)));

    Stream* r = sys_fopen(path.c_str(), "rb");
    ASSERT_NE(r, nullptr);
    for (uint8_t b : bytes) EXPECT_EQ(sys_getc(r), b);
    EXPECT_EQ(sys_getc(r), -1);
    sys_fclose(r);

    // "wb" cuts an existing file to zero length.
    w = sys_fopen(path.c_str(), "wb");
    ASSERT_NE(w, nullptr);
    sys_fclose(w);
    EXPECT_TRUE(read_bytes(path).empty());
}

TEST_F(Services, OpeningAMissingFileGivesNull) {
    std::string dir = scratch_dir();
    EXPECT_EQ(sys_fopen((dir + "/missing.bin").c_str(), "rb"), nullptr);
    EXPECT_EQ(sys_fopen((dir + "/no/such/dir.bin").c_str(), "wb"), nullptr);
}

TEST_F(Services, OpeningIsRelativeToTheCurrentDirectory) {
    std::string dir = scratch_dir();
    write_bytes(dir + "/here.bin", {0x42});
    auto old = std::filesystem::current_path();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    Stream* s = sys_fopen("here.bin", "rb");
    std::filesystem::current_path(old);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sys_getc(s), 0x42);
    sys_fclose(s);
}

TEST_F(Services, ReplaceFileWritesTheWholeFile) {
    std::string dir = scratch_dir();
    std::string path = dir + "/records.dat";
    write_bytes(path, std::vector<uint8_t>(300, 0x11)); // longer than the new contents
    std::vector<uint8_t> fresh = {0x00, 0x0D, 0x0A, 0x1A, 0xFF, 0x42};
    ASSERT_TRUE(sys_replace_file(path.c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(read_bytes(path), fresh);
    // Nothing but the file itself is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1u);

    std::string created = dir + "/new.dat";
    ASSERT_TRUE(sys_replace_file(created.c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(read_bytes(created), fresh);
}

TEST_F(Services, ReplaceFileLeavesTheOldFileWhenItCannotWrite) {
    std::string dir = scratch_dir();
    std::string path = dir + "/records.dat";
    const std::vector<uint8_t> old = {1, 2, 3, 4};
    write_bytes(path, old);
    const uint8_t fresh[] = {9, 9};

    // The name itself is a directory: it cannot be replaced and no temporary file stays.
    std::string sub = dir + "/sub";
    std::filesystem::create_directory(sub);
    write_bytes(sub + "/inside", {7});
    EXPECT_FALSE(sys_replace_file(sub.c_str(), fresh, sizeof fresh));
    EXPECT_TRUE(std::filesystem::is_directory(sub));
    EXPECT_EQ(read_bytes(sub + "/inside"), std::vector<uint8_t>{7});

    // The name is a FIFO or a socket: no file to replace, and nothing waits for the FIFO.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    bool socketMade = make_socket(dir + "/socket");
    std::string outcome = in_child(
        [&]() -> std::string {
            std::string wrong;
            if (sys_replace_file((dir + "/fifo").c_str(), fresh, sizeof fresh))
                wrong += "the FIFO was replaced; ";
            if (socketMade && sys_replace_file((dir + "/socket").c_str(), fresh, sizeof fresh))
                wrong += "the socket was replaced; ";
            return wrong;
        },
        10);
    EXPECT_EQ(outcome, "");
    EXPECT_TRUE(std::filesystem::is_fifo(dir + "/fifo"));

    // The directory does not exist; the name is empty or a folder's.
    EXPECT_FALSE(sys_replace_file((dir + "/none/records.dat").c_str(), fresh, sizeof fresh));
    EXPECT_FALSE(sys_replace_file("", fresh, sizeof fresh));
    EXPECT_FALSE(sys_replace_file((dir + "/").c_str(), fresh, sizeof fresh));
    EXPECT_EQ(read_bytes(path), old);
    // Nothing was left behind by any of them.
    std::set<std::string> names = {"records.dat", "sub", "fifo"};
    if (socketMade) names.insert("socket");
    for (auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_TRUE(names.count(e.path().filename())) << e.path();
}

TEST_F(Services, ReplaceFileLeavesTheOldFileInAReadOnlyDirectory) {
    std::string dir = scratch_dir() + "/locked";
    std::filesystem::create_directory(dir);
    std::string path = dir + "/records.dat";
    const std::vector<uint8_t> old = {1, 2, 3, 4};
    write_bytes(path, old);
    unsigned uid, gid;
    unprivileged_ids(&uid, &gid);
    ASSERT_EQ(chown(dir.c_str(), uid, gid), 0);
    ASSERT_EQ(chown(path.c_str(), uid, gid), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    std::string outcome = in_child([&]() -> std::string {
        if (!become_unprivileged()) return "skip: the user cannot be changed";
        const uint8_t fresh[] = {9, 9};
        return sys_replace_file(path.c_str(), fresh, sizeof fresh) ? "replaced" : "";
    });
    chmod(dir.c_str(), 0755);
    if (skipped(outcome)) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(read_bytes(path), old);
}

// Names the scratch directory holds, apart from those given.
std::set<std::string> others_in(const std::string& dir, std::set<std::string> known) {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename();
        if (!known.count(name)) names.insert(name);
    }
    return names;
}

bool is_link_to(const std::string& link, const std::string& target) {
    std::error_code ec;
    return std::filesystem::is_symlink(link, ec) &&
           std::filesystem::read_symlink(link, ec) == target;
}

// Links planted at every name a save could be thought to use (the fixed names of other
// programs, and the names of this one's temporary files) lead to a file the player owns: the
// save leaves the file and the links as they are.
TEST_F(Services, ReplaceFileNeverFollowsAPlantedLink) {
    std::string dir = scratch_dir();
    std::string victim = dir + "/victim";
    const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p'};
    write_bytes(victim, precious);
    std::string path = dir + "/records.dat";
    write_bytes(path, {1, 2, 3});
    const char* planted[] = {
        "records.dat.new",  "records.dat.tmp",         "records.dat~",
        ".records.dat.new", ".records.dat.AAAAAAAAAA", ".records.dat.0123456789"};
    for (const char* name : planted)
        ASSERT_EQ(symlink(victim.c_str(), (dir + "/" + name).c_str()), 0);
    ASSERT_EQ(symlink((dir + "/never-made").c_str(), (dir + "/.records.dat.ZZZZZZZZZZ").c_str()),
              0);
    const std::vector<uint8_t> fresh = {9, 8, 7, 6, 5};
    for (int round = 0; round < 20; ++round)
        ASSERT_TRUE(sys_replace_file(path.c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(read_bytes(path), fresh);
    EXPECT_EQ(read_bytes(victim), precious);
    for (const char* name : planted) EXPECT_TRUE(is_link_to(dir + "/" + name, victim)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir + "/never-made"));
}

TEST_F(Services, ReplaceFileRemovesTheTemporaryFilesOfKilledSaves) {
    std::string dir = scratch_dir();
    std::string path = dir + "/records.dat";
    write_bytes(path, {1, 2, 3});
    // What killed saves leave: hidden files of the name, a dot and ten letters or digits.
    for (const char* name : {".records.dat.ABCDEFGHIJ", ".records.dat.0123456789"})
        write_bytes(dir + "/" + name, {1, 2});
    // Not theirs: other names, another user's file, the file of a save still running, and one
    // written moments ago (a save at work that has not locked it yet).
    const std::set<std::string> kept = {".records.dat.ABCDEFGHI",  ".records.dat.ABCDEFGHIJK",
                                        ".records.dat.ABCDEFGHI-", ".records.da.ABCDEFGHIJ",
                                        "records.dat.ABCDEFGHIJ",  ".records.dat.RUNNINGNOW",
                                        ".records.dat.SOMEONEXYZ"};
    for (const std::string& name : kept) write_bytes(dir + "/" + name, {3});
    // All of them as old as a killed save's leftovers, but for the one just written.
    auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (auto& e : std::filesystem::directory_iterator(dir))
        std::filesystem::last_write_time(e.path(), hourAgo);
    write_bytes(dir + "/.records.dat.JUSTNOW123", {4});
    std::set<std::string> expectKept = kept;
    expectKept.insert(".records.dat.JUSTNOW123");
    int running = open((dir + "/.records.dat.RUNNINGNOW").c_str(), O_RDONLY);
    ASSERT_GE(running, 0);
    ASSERT_EQ(flock(running, LOCK_EX), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown((dir + "/.records.dat.SOMEONEXYZ").c_str(), 65534, 65534), 0);
    } else {
        expectKept.erase(".records.dat.SOMEONEXYZ"); // no other user's file can be made
        unlink((dir + "/.records.dat.SOMEONEXYZ").c_str());
    }
    const uint8_t fresh[] = {9};
    EXPECT_TRUE(sys_replace_file(path.c_str(), fresh, sizeof fresh));
    close(running);
    EXPECT_EQ(others_in(dir, {"records.dat"}), expectKept);
    EXPECT_EQ(read_bytes(path), std::vector<uint8_t>{9});
}

TEST_F(Services, ReplaceFileThroughASymlinkReplacesItsTarget) {
    namespace fs = std::filesystem;
    std::string dir = scratch_dir();
    fs::create_directories(dir + "/store/deep");
    fs::create_directories(dir + "/game");
    std::string target = dir + "/store/deep/real.dat";
    write_bytes(target, {1, 2, 3});
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // A chain: game/records.dat -> ../store/hop -> deep/real.dat, both links relative.
    ASSERT_EQ(symlink("deep/real.dat", (dir + "/store/hop").c_str()), 0);
    ASSERT_EQ(symlink("../store/hop", (dir + "/game/records.dat").c_str()), 0);
    const std::vector<uint8_t> fresh = {4, 5, 6, 7};
    ASSERT_TRUE(sys_replace_file((dir + "/game/records.dat").c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(read_bytes(target), fresh);
    EXPECT_TRUE(is_link_to(dir + "/game/records.dat", "../store/hop"));
    EXPECT_TRUE(is_link_to(dir + "/store/hop", "deep/real.dat"));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(others_in(dir + "/store/deep", {"real.dat"}), std::set<std::string>{});
    EXPECT_EQ(others_in(dir + "/game", {"records.dat"}), std::set<std::string>{});

    // A link to a file not yet made: the file is made where the link leads.
    ASSERT_EQ(symlink("store/first.dat", (dir + "/first-link").c_str()), 0);
    ASSERT_TRUE(sys_replace_file((dir + "/first-link").c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(read_bytes(dir + "/store/first.dat"), fresh);
    EXPECT_TRUE(is_link_to(dir + "/first-link", "store/first.dat"));

    // A loop of links leads nowhere.
    ASSERT_EQ(symlink("loop-b", (dir + "/loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (dir + "/loop-b").c_str()), 0);
    EXPECT_FALSE(sys_replace_file((dir + "/loop-a").c_str(), fresh.data(), fresh.size()));
    EXPECT_TRUE(is_link_to(dir + "/loop-a", "loop-b"));
}

TEST_F(Services, ReplaceFileKeepsThePermissionBits) {
    namespace fs = std::filesystem;
    std::string dir = scratch_dir();
    const uint8_t fresh[] = {1};
    for (mode_t mode : {0600, 0640, 0604, 0666, 0700}) {
        std::string path = dir + "/records-" + std::to_string(mode) + ".dat";
        write_bytes(path, {0});
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(sys_replace_file(path.c_str(), fresh, sizeof fresh));
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(mode)) << std::oct << mode;
    }
    // A new file gets what creating it the plain way would: 0666 less the umask.
    mode_t umaskBefore = umask(027);
    bool made = sys_replace_file((dir + "/new.dat").c_str(), fresh, sizeof fresh);
    umask(umaskBefore);
    ASSERT_TRUE(made);
    EXPECT_EQ(fs::status(dir + "/new.dat").permissions(), fs::perms(0640));
}

// A record file the player cannot read (the table then never held its records) or cannot
// write stays as it is, in a folder where the player could replace it: run as an unprivileged
// user, since the superuser reads and writes anything.
TEST_F(Services, ReplaceFileLeavesAFileItCannotReadOrWrite) {
    namespace fs = std::filesystem;
    std::string dir = scratch_dir() + "/player";
    fs::create_directory(dir);
    unsigned uid, gid;
    unprivileged_ids(&uid, &gid);
    ASSERT_EQ(chown(dir.c_str(), uid, gid), 0);
    const std::vector<uint8_t> old = thirteen_like();
    const struct {
        const char* name;
        mode_t mode;
        bool replaced;
    } files[] = {{"unreadable", 0000, false},
                 {"read-only", 0444, false},
                 {"write-only", 0200, false},
                 {"ordinary", 0644, true}};
    for (const auto& f : files) {
        std::string path = dir + "/" + f.name;
        write_bytes(path, old);
        ASSERT_EQ(chown(path.c_str(), uid, gid), 0);
        ASSERT_EQ(chmod(path.c_str(), f.mode), 0);
    }
    const uint8_t fresh[] = {9, 9, 9};
    std::string outcome = in_child([&]() -> std::string {
        if (!become_unprivileged()) return "skip: the user cannot be changed";
        std::string wrong;
        for (const auto& f : files)
            if (sys_replace_file((dir + "/" + f.name).c_str(), fresh, sizeof fresh) != f.replaced)
                wrong += std::string(f.name) + (f.replaced ? " not replaced; " : " replaced; ");
        return wrong;
    });
    if (skipped(outcome)) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "");
    for (const auto& f : files) {
        std::string path = dir + "/" + f.name;
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(f.mode)) << f.name;
        chmod(path.c_str(), 0600); // so that a test run by the player can look inside
        EXPECT_EQ(read_bytes(path), f.replaced ? std::vector<uint8_t>(fresh, fresh + 3) : old)
            << f.name;
    }
    EXPECT_EQ(others_in(dir, {"unreadable", "read-only", "write-only", "ordinary"}),
              std::set<std::string>{});
}

// Another user's link in a folder everyone may write (as /tmp is) is not followed, as the
// system refuses to follow it when opening.
TEST_F(Services, ReplaceFileDoesNotFollowAnotherUsersLinkInASharedFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make another user's link";
    std::string dir = scratch_dir();
    std::string shared = dir + "/shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    std::string victim = dir + "/victim";
    write_bytes(victim, {'k', 'e', 'e', 'p'});
    std::string link = shared + "/records.dat";
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    const uint8_t fresh[] = {9};
    EXPECT_FALSE(sys_replace_file(link.c_str(), fresh, sizeof fresh));
    EXPECT_EQ(read_bytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(is_link_to(link, victim));
    // The same link of the folder's owner is followed.
    ASSERT_EQ(lchown(link.c_str(), 0, 0), 0);
    EXPECT_TRUE(sys_replace_file(link.c_str(), fresh, sizeof fresh));
    EXPECT_EQ(read_bytes(victim), std::vector<uint8_t>{9});
}

// Makes a small disk of its own at dir (a tmpfs in a mount namespace of this child process);
// the reason when it cannot.
std::string mount_small_disk(const std::string& dir) {
    if (unshare(CLONE_NEWNS) != 0) {
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return "skip: no mount namespace can be made here";
        write_bytes("/proc/self/setgroups", {'d', 'e', 'n', 'y'});
        std::string uidMap = "0 " + std::to_string(uid) + " 1",
                    gidMap = "0 " + std::to_string(gid) + " 1";
        write_bytes("/proc/self/uid_map", std::vector<uint8_t>(uidMap.begin(), uidMap.end()));
        write_bytes("/proc/self/gid_map", std::vector<uint8_t>(gidMap.begin(), gidMap.end()));
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "skip: mounts cannot be made private here";
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        return "skip: no tmpfs can be mounted here";
    return "";
}

TEST_F(Services, ReplaceFileOnAFullDiskLeavesTheOldFile) {
    std::string dir = scratch_dir() + "/disk";
    std::filesystem::create_directory(dir);
    const std::vector<uint8_t> old = thirteen_like();
    std::string outcome = in_child([&]() -> std::string {
        std::string why = mount_small_disk(dir);
        if (!why.empty()) return why;
        std::string path = dir + "/records.dat";
        write_bytes(path, old);
        // Fill the disk up.
        int filler = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        std::vector<uint8_t> block(4096, 0xEE);
        while (write(filler, block.data(), block.size()) > 0) {
        }
        while (write(filler, block.data(), 1) > 0) {
        }
        close(filler);
        std::vector<uint8_t> fresh(208, 0x42);
        std::string wrong;
        if (sys_replace_file(path.c_str(), fresh.data(), fresh.size()))
            wrong += "saved on a full disk; ";
        if (read_bytes(path) != old) wrong += "the old file changed; ";
        if (others_in(dir, {"records.dat", "filler"}) != std::set<std::string>{})
            wrong += "a temporary file stayed; ";
        // With room again the same save is made.
        unlink((dir + "/filler").c_str());
        if (!sys_replace_file(path.c_str(), fresh.data(), fresh.size()) ||
            read_bytes(path) != fresh)
            wrong += "not saved with room again; ";
        return wrong;
    });
    if (skipped(outcome)) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "");
}

TEST_F(Services, BlocksKnowTheirSize) {
    for (uint16_t size :
         {uint16_t{0}, uint16_t{1}, uint16_t{768}, uint16_t{64000}, uint16_t{65535}}) {
        void* block = sys_alloc(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(sys_block_size(block), size);
        // The whole block is usable (the sanitizer build checks its ends).
        if (size) {
            static_cast<uint8_t*>(block)[0] = 1;
            static_cast<uint8_t*>(block)[size - 1] = 2;
        }
        sys_free(block);
    }
    sys_free(nullptr);
}

TEST_F(Services, ForcedAllocationFailure) {
    sys_fail_allocations_after(0);
    EXPECT_EQ(sys_alloc(10), nullptr);
    EXPECT_EQ(sys_alloc(0), nullptr);

    sys_fail_allocations_after(2);
    void* a = sys_alloc(10);
    void* b = sys_alloc(10);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(sys_alloc(10), nullptr);
    sys_free(a);
    sys_free(b);

    sys_fail_allocations_after(-1);
    void* c = sys_alloc(10);
    EXPECT_NE(c, nullptr);
    sys_free(c);
}

TEST_F(Services, ConsoleLineWritesTheTextAsUtf8) {
    testing::internal::CaptureStdout();
    sys_console_line(cp866("Кто там? 123"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Кто там? 123\n");
}

TEST_F(Services, ExitEndsWithItsStatus) {
    for (int status : {0, 3, 7}) {
        try {
            sys_exit(status);
        } catch (const HeadlessExit& e) {
            EXPECT_EQ(e.status, status);
            continue;
        }
        ADD_FAILURE() << "sys_exit returned";
    }
}

TEST_F(Services, AbortWritesItsMessageOnStandardErrorAndEndsWithStatus3) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        sys_abort();
    } catch (const HeadlessExit& e) {
        status = e.status;
    }
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 3);
    EXPECT_EQ(err, "Abnormal program termination\n");
    EXPECT_EQ(out, "");
}

} // namespace
