// SPDX-License-Identifier: GPL-3.0-or-later
// The display: opening with and without a back buffer, whole-surface copies and clears,
// presenting, the retrace wait, closing, and the out-of-memory ending.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/display.h"
#include "platform/headless/headless.h"
#include "sys/services.h"
#include "tests/heap/failing_heap.h"
#include "tests/unit/test_support.h"

namespace {

// Checks the display routines on the headless platform, where a test can read and fill the screen
// directly and a program ending arrives as a HeadlessExit exception. The routines share globals
// such as backBuffer, cpuLevel and outOfMemoryHandler, so a test begins on a fresh machine and
// teardown puts back what it may have left changed. Surfaces are filled with non-zero bytes or a
// pattern first, so that a later copy or clear shows.
class Display : public ::testing::Test {
  protected:
    void SetUp() override { fresh_machine(); }
    void TearDown() override {
        sys_fail_allocations_after(-1);
        outOfMemoryHandler = gfx_out_of_memory;
        // After gfx_open(0) backBuffer is the screen itself, which is not a heap block. A test
        // that closed a separate buffer relies on gfx_close no longer leaving that pointer here,
        // or it would be freed twice.
        if (backBuffer && backBuffer != screen) sys_free(backBuffer);
        backBuffer = nullptr;
    }
};

bool all_bytes(const uint8_t* s, uint8_t value) {
    for (int i = 0; i < SCREEN_BYTES; ++i)
        if (s[i] != value) return false;
    return true;
}

std::vector<uint8_t> pattern() {
    std::vector<uint8_t> p(SCREEN_BYTES);
    // The value grows by 7 per pixel plus 1 per row, modulo 256. The pixel one row down differs by
    // 320 * 7 + 1 = 2241, which is 193 modulo 256, so a copy shifted by a pixel or a row is
    // noticed.
    for (int i = 0; i < SCREEN_BYTES; ++i) p[i] = static_cast<uint8_t>(i * 7 + i / 320);
    return p;
}

TEST_F(Display, OpenWithoutBackBufferDrawsOnTheDisplay) {
    EXPECT_EQ(gfx_open(0), 0);
    EXPECT_TRUE(headless_graphics_mode());
    EXPECT_EQ(backBuffer, screen);
    backBuffer[1000] = 9; // visible at once
    EXPECT_EQ(screen[1000], 9);
    gfx_present(); // changes nothing
    EXPECT_EQ(screen[1000], 9);
    gfx_close(); // releases nothing (the sanitizer build would object)
    EXPECT_FALSE(headless_graphics_mode());
}

TEST_F(Display, OpenWithBackBufferAllocatesIt) {
    EXPECT_EQ(gfx_open(1), 0);
    EXPECT_TRUE(headless_graphics_mode());
    // These two are ASSERTs because the lines below read and write through the pointer.
    ASSERT_NE(backBuffer, screen);
    ASSERT_NE(backBuffer, nullptr);
    EXPECT_EQ(sys_block_size(backBuffer), SCREEN_BYTES);
    EXPECT_GE(cpuLevel, 0);

    auto p = pattern();
    gfx_restore(p.data());
    EXPECT_EQ(std::memcmp(backBuffer, p.data(), SCREEN_BYTES), 0);
    EXPECT_TRUE(all_bytes(screen, 0)); // not shown until presented
    gfx_present();
    EXPECT_EQ(std::memcmp(screen, p.data(), SCREEN_BYTES), 0);
    // Clearing reaches the back buffer alone; the display keeps the presented picture until the
    // next present.
    gfx_restore(noPicture);
    EXPECT_TRUE(all_bytes(backBuffer, 0));
    EXPECT_EQ(std::memcmp(screen, p.data(), SCREEN_BYTES), 0);

    gfx_close();
    EXPECT_FALSE(headless_graphics_mode());
    EXPECT_TRUE(all_bytes(screen, 0));
}

TEST_F(Display, CopyScreenCopiesOrClears) {
    auto p = pattern();
    std::vector<uint8_t> s(SCREEN_BYTES, 0x55);
    gfx_copy_screen(p.data(), s.data());
    EXPECT_EQ(s, p);
    gfx_copy_screen(noPicture, s.data());
    EXPECT_TRUE(all_bytes(s.data(), 0));
}

TEST_F(Display, CloseClearsTheDisplayWithoutAnyOpen) {
    std::memset(screen, 0x33, SCREEN_BYTES);
    gfx_close();
    EXPECT_TRUE(all_bytes(screen, 0));
    EXPECT_FALSE(headless_graphics_mode());
}

TEST_F(Display, TwoRetraceWaitsAreOneFrameApart) {
    // The first wait lines the clock up with a retrace; measured from an arbitrary moment, the gap
    // would be part of a frame.
    gfx_wait_retrace();
    uint64_t first = headless_now_us();
    gfx_wait_retrace();
    uint64_t second = headless_now_us();
    // Retraces come at 70 per second: 14285 or 14286 microseconds apart.
    EXPECT_GE(second - first, 14285u);
    EXPECT_LE(second - first, 14286u);
}

TEST_F(Display, ProcessorClassIsSetByOpenAndAZeroStays) {
    cpuLevel = -1;
    gfx_open(0);
    EXPECT_EQ(cpuLevel, 1);
    gfx_close();
    cpuLevel = 0;
    gfx_open(0);
    EXPECT_EQ(cpuLevel, 0);
    gfx_close();
    // TearDown does not reset cpuLevel, so the test puts it back itself.
    cpuLevel = -1;
}

// Runs body, which must end the program, and returns its status with what it wrote.
struct Ending {
    // Stays -1 when body returns normally, so a comparison with the expected status fails too.
    int status = -1;
    std::string out;
};
template <class F> Ending ending_of(F body) {
    Ending e;
    testing::internal::CaptureStdout();
    try {
        body();
        ADD_FAILURE() << "the program did not end";
    } catch (const HeadlessExit& x) {
        e.status = x.status;
    }
    e.out = testing::internal::GetCapturedStdout();
    return e;
}

TEST_F(Display, OutOfMemoryInOpenEndsWithStatus3InTextMode) {
    std::memset(screen, 0x44, SCREEN_BYTES);
    // With 0 the next allocation fails already, which here is the back buffer.
    sys_fail_allocations_after(0);
    Ending e = ending_of([] { gfx_open(1); });
    EXPECT_EQ(e.status, 3);
    EXPECT_EQ(e.out, "Ошибка выделения памяти.\n");
    EXPECT_FALSE(headless_graphics_mode());
    EXPECT_TRUE(all_bytes(screen, 0));
}

TEST_F(Display, OutOfMemoryBeforeOpenReleasesNothing) {
    backBuffer = nullptr;
    std::memset(screen, 0x44, SCREEN_BYTES);
    Ending e = ending_of([] { gfx_out_of_memory(); });
    EXPECT_EQ(e.status, 3);
    EXPECT_EQ(e.out, "Ошибка выделения памяти.\n");
    EXPECT_FALSE(headless_graphics_mode());
    EXPECT_TRUE(all_bytes(screen, 0));
}

// Lives outside the test because the handler is a lambda without captures, which cannot reach a
// local counter.
int handlerCalls = 0;

TEST_F(Display, AHandlerThatReturnsLeavesTheKitOnTheDisplay) {
    handlerCalls = 0;
    outOfMemoryHandler = [] { ++handlerCalls; };
    sys_fail_allocations_after(0);
    // A handler that returns makes gfx_open report 1 instead of ending the program; graphics mode
    // stays on and drawing falls back to the screen.
    EXPECT_EQ(gfx_open(1), 1);
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(backBuffer, screen);
    EXPECT_TRUE(headless_graphics_mode());
    gfx_close();
}

} // namespace
