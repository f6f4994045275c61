// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time services: the tick clock and delays on the virtual clock, the random sequence,
// file streams and their indicators, whole-file replacement, the heap and its failure hook,
// the console line, exit and abort. What only POSIX systems have (FIFOs, sockets, links,
// permission bits, mounts) is tried in services_posix_test.cpp.
#include <gtest/gtest.h>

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
#include "tests/heap/failing_heap.h"
#include "tests/unit/services_support.h"
#include "tests/unit/test_support.h"

namespace {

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
    std::filesystem::current_path(dir);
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
