// SPDX-License-Identifier: GPL-3.0-or-later
// Picture chunks: raw and run-length coded data, where the stream is left, the end of the
// file and malformed data; the sprite hotspot rule; cutting sprites out of a surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/chunk.h"
#include "gfx/display.h"
#include "platform/headless/headless.h"
#include "sys/services.h"
#include "tests/heap/failing_heap.h"
#include "tests/unit/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Chunk : public ::testing::Test {
  protected:
    void SetUp() override { fresh_machine(); }
    void TearDown() override {
        if (stream) sys_fclose(stream);
        sys_fail_allocations_after(-1);
        outOfMemoryHandler = gfx_out_of_memory;
    }
    // Opens a scratch file of these bytes for reading.
    Stream* open(const Bytes& bytes) {
        if (stream) sys_fclose(stream);
        std::string path = scratch_dir() + "/chunks.bin";
        write_bytes(path, bytes);
        stream = sys_fopen(path.c_str(), "rb");
        EXPECT_NE(stream, nullptr);
        return stream;
    }
    Stream* stream = nullptr;
};

Bytes header(uint16_t unpacked, uint16_t stored) {
    return {uint8_t(unpacked), uint8_t(unpacked >> 8), uint8_t(stored), uint8_t(stored >> 8)};
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes repeat(size_t n, uint8_t v) {
    return Bytes(n, v);
}
Bytes contents(const uint8_t* block, size_t n) {
    return Bytes(block, block + n);
}

constexpr uint8_t MARK = 0x5A; // the byte after the chunk

struct ChunkCase {
    const char* what;
    Bytes file;     // the chunk, followed by MARK
    Bytes unpacked; // the whole block
};

TEST_F(Chunk, ReadsRawAndCodedData) {
    const ChunkCase cases[] = {
        {"raw bytes that look like run codes",
         header(4, 4) + Bytes{0xC3, 0x07, 0xFF, 0x00},
         {0xC3, 0x07, 0xFF, 0x00}},
        {"raw single byte", header(1, 1) + Bytes{0xC0}, {0xC0}},
        {"a run amid single bytes",
         header(6, 4) + Bytes{0x05, 0xC3, 0x07, 0xBF},
         {0x05, 0x07, 0x07, 0x07, 0x07, 0xBF}},
        {"run code C0 gives one copy", header(1, 2) + Bytes{0xC0, 0xC8}, {0xC8}},
        {"run code FF gives 64 copies", header(64, 2) + Bytes{0xFF, 0x00}, repeat(64, 0)},
        {"byte 191 stands for itself",
         header(3, 4) + Bytes{0xBF, 0x00, 0xC0, 0xC0},
         {0xBF, 0x00, 0xC0}},
        {"runs back to back", header(66, 4) + Bytes{0xFF, 0x01, 0xC1, 0xD0},
         repeat(64, 0x01) + Bytes{0xD0, 0xD0}},
    };
    for (const auto& c : cases) {
        Stream* s = open(c.file + Bytes{MARK});
        uint8_t* block = gfx_read_chunk(s);
        ASSERT_NE(block, nullptr) << c.what;
        EXPECT_EQ(sys_block_size(block), c.unpacked.size()) << c.what;
        EXPECT_EQ(contents(block, c.unpacked.size()), c.unpacked) << c.what;
        EXPECT_EQ(sys_getc(s), MARK) << c.what << ": the stream is left after the chunk";
        EXPECT_FALSE(sys_feof(s)) << c.what;
        sys_free(block);
    }
}

TEST_F(Chunk, ChunksFollowEachOther) {
    Stream* s = open(header(3, 3) + Bytes{0xC1, 0x02, 0x03} + header(5, 2) + Bytes{0xC4, 0x09} +
                     header(2, 2) + Bytes{0x07, 0x08});
    const Bytes expected[] = {{0xC1, 0x02, 0x03}, repeat(5, 0x09), {0x07, 0x08}};
    for (const auto& e : expected) {
        uint8_t* block = gfx_read_chunk(s);
        EXPECT_EQ(contents(block, e.size()), e);
        sys_free(block);
    }
    EXPECT_EQ(sys_getc(s), -1);
}

TEST_F(Chunk, AHeaderAtTheEndOfTheFileAsksFor65535Bytes) {
    for (const Bytes& file : {Bytes{}, Bytes{0x12}}) {
        Stream* s = open(file);
        uint8_t* block = gfx_read_chunk(s);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(sys_block_size(block), 65535u);
        EXPECT_TRUE(sys_feof(s));
        sys_free(block);
    }
}

TEST_F(Chunk, RawDataCutShortFillsWhatThereIs) {
    Stream* s = open(header(8, 8) + Bytes{0x01, 0x02, 0x03});
    uint8_t* block = gfx_read_chunk(s);
    EXPECT_EQ(sys_block_size(block), 8u);
    EXPECT_EQ(contents(block, 3), (Bytes{0x01, 0x02, 0x03}));
    EXPECT_TRUE(sys_feof(s));
    sys_free(block);
}

TEST_F(Chunk, CodedDataCutShortGoesOnAsRunsOf255) {
    // Past the end each byte read gives 255: a run code whose value byte is 255 too.
    {
        // The stored count runs out first: two runs of 64 after the one byte there is.
        Stream* s = open(header(200, 5) + Bytes{0x05});
        uint8_t* block = gfx_read_chunk(s);
        EXPECT_EQ(contents(block, 129), (Bytes{0x05} + repeat(128, 0xFF)));
        EXPECT_TRUE(sys_feof(s));
        sys_free(block);
    }
    {
        // The block fills up first.
        Stream* s = open(header(100, 400) + Bytes{0x05, 0xC1, 0x06});
        uint8_t* block = gfx_read_chunk(s);
        EXPECT_EQ(contents(block, 100), (Bytes{0x05, 0x06, 0x06} + repeat(97, 0xFF)));
        EXPECT_TRUE(sys_feof(s));
        sys_free(block);
    }
}

TEST_F(Chunk, MalformedCodedDataStaysInsideTheBlockAndTheStoredCount) {
    const struct {
        const char* what;
        Bytes file;
        Bytes known; // the leading bytes of the block that the data sets
    } cases[] = {
        {"a run code as the last stored byte",
         header(4, 3) + Bytes{0x01, 0x02, 0xC5},
         {0x01, 0x02}},
        {"a run longer than the block",
         header(3, 4) + Bytes{0xFF, 0x07, 0x01, 0x02},
         {0x07, 0x07, 0x07}},
        {"more single bytes than the block holds",
         header(2, 3) + Bytes{0x01, 0x02, 0x03},
         {0x01, 0x02}},
        {"data for an empty block", header(0, 3) + Bytes{0x01, 0xC3, 0x02}, {}},
    };
    for (const auto& c : cases) {
        Stream* s = open(c.file + Bytes{MARK});
        uint8_t* block = gfx_read_chunk(s);
        ASSERT_NE(block, nullptr) << c.what;
        EXPECT_EQ(contents(block, c.known.size()), c.known) << c.what;
        EXPECT_EQ(sys_getc(s), MARK) << c.what << ": nothing read beyond the stored count";
        sys_free(block);
    }
}

// What coded data means, one code at a time, as the format has it: the bytes it sets in a
// block of the given size (bytes past the end of the file read as 255).
Bytes decoded_by_the_rules(const Bytes& stored, size_t size) {
    Bytes out;
    for (size_t i = 0; i < stored.size();) {
        uint8_t c = stored[i++];
        if (c < 192) {
            if (out.size() < size) out.push_back(c);
            continue;
        }
        if (i == stored.size()) break;
        uint8_t v = stored[i++];
        for (int k = (c & 63) + 1; k > 0 && out.size() < size; --k) out.push_back(v);
    }
    return out;
}

// Long coded chunks of every mixture (plain bytes, runs, runs of high bytes back to back, value
// bytes that look like run codes) decode as code by code, whether the block is just right,
// too small or too large, and whether the file ends inside the data.
TEST_F(Chunk, LongCodedDataDecodesAsTheRulesSay) {
    uint32_t x = 12345;
    auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 8; };
    for (int round = 0; round < 3000; ++round) {
        size_t count = 1 + next() % 3000;
        int mixture = round % 5;
        Bytes stored(count);
        for (uint8_t& b : stored) {
            uint32_t r = next();
            switch (mixture) {
            case 0:
                b = static_cast<uint8_t>(r);
                break; // anything
            case 1:
                b = static_cast<uint8_t>(r % 3 ? 192 + r % 64 : r >> 8);
                break; // mostly runs
            case 2:
                b = static_cast<uint8_t>(r % 8 ? r % 192 : 255);
                break; // mostly plain
            case 3:
                b = static_cast<uint8_t>(r % 2 ? 0xC0 : 0xFF);
                break; // all high
            default:
                b = static_cast<uint8_t>(r % 16 == 0 ? 0xFF : r % 7); // long runs
            }
        }
        size_t whole = decoded_by_the_rules(stored, SIZE_MAX).size();
        size_t size = std::min<size_t>(65535, round % 3 == 0   ? whole
                                              : round % 3 == 1 ? whole - whole * (next() % 50) / 100
                                                               : whole + next() % 300);
        if (size == count) ++size; // equal counts would make it a raw chunk
        bool cut = round % 7 == 0;
        size_t kept = cut ? next() % count : count;
        Bytes file = header(static_cast<uint16_t>(size), static_cast<uint16_t>(count)) +
                     Bytes(stored.begin(), stored.begin() + static_cast<ptrdiff_t>(kept));
        if (!cut) file.push_back(MARK);
        Bytes seen = stored;
        std::fill(seen.begin() + static_cast<ptrdiff_t>(kept), seen.end(), 0xFF);
        Bytes want = decoded_by_the_rules(seen, size);

        Stream* s = sys_open_bytes(file.data(), file.size());
        uint8_t* block = gfx_read_chunk(s);
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(sys_block_size(block), size);
        ASSERT_EQ(contents(block, want.size()), want) << "round " << round;
        if (cut) {
            EXPECT_TRUE(sys_feof(s)) << "round " << round;
        } else {
            EXPECT_EQ(sys_getc(s), MARK) << "round " << round;
            EXPECT_FALSE(sys_feof(s)) << "round " << round;
        }
        sys_free(block);
        sys_fclose(s);
    }
}

TEST_F(Chunk, StoredCountLargerThanTheFile) {
    Stream* s = open(header(16, 16) + Bytes{1, 2, 3, 4});
    uint8_t* block = gfx_read_chunk(s);
    EXPECT_EQ(sys_block_size(block), 16u);
    EXPECT_EQ(contents(block, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_TRUE(sys_feof(s));
    sys_free(block);
}

TEST_F(Chunk, OutOfMemoryEndsTheProgram) {
    Stream* s = open(header(6, 4) + Bytes{0x05, 0xC3, 0x07, 0xBF});
    sys_fail_allocations_after(0);
    testing::internal::CaptureStdout();
    int status = -1;
    try {
        gfx_read_chunk(s);
    } catch (const HeadlessExit& e) {
        status = e.status;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Ошибка выделения памяти.\n");
    EXPECT_EQ(status, 3);
}

int handlerCalls = 0;

TEST_F(Chunk, AHandlerThatReturnsGetsNullAndNothingMoreIsRead) {
    handlerCalls = 0;
    outOfMemoryHandler = [] { ++handlerCalls; };
    Stream* s = open(header(6, 4) + Bytes{0x05, 0xC3, 0x07, 0xBF});
    sys_fail_allocations_after(0);
    EXPECT_EQ(gfx_read_chunk(s), nullptr);
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(sys_getw(s), 4); // the stored count is still to come
}

Bytes sprite_chunk(int16_t w, int16_t h, int16_t hotX, int16_t hotY) {
    Bytes record = {uint8_t(w),    uint8_t(w >> 8),    uint8_t(h),    uint8_t(h >> 8),
                    uint8_t(hotX), uint8_t(hotX >> 8), uint8_t(hotY), uint8_t(hotY >> 8)};
    for (int i = 0; i < w * h; ++i) record.push_back(static_cast<uint8_t>(i + 1));
    return header(static_cast<uint16_t>(record.size()), static_cast<uint16_t>(record.size())) +
           record;
}

struct HotspotCase {
    int16_t askX, askY, hotX, hotY;
};
// On a 5x4 sprite: a request of 0 or more stands, -1 is the centre, -2 or less the last
// column or row.
const HotspotCase HOTSPOTS[] = {{-1, -1, 2, 2}, {-2, -2, 4, 3},       {-9, 0, 4, 0},
                                {7, 30, 7, 30}, {0, -1, 0, 2},        {-32768, 4, 4, 4},
                                {3, -3, 3, 3},  {32767, -2, 32767, 3}};

TEST_F(Chunk, SetHotspot) {
    Bytes block = Bytes(8 + 20, 0);
    auto* sprite = reinterpret_cast<Sprite*>(block.data());
    sprite->width = 5;
    sprite->height = 4;
    for (const auto& c : HOTSPOTS) {
        sprite->hotX = sprite->hotY = 99;
        gfx_set_hotspot(sprite, c.askX, c.askY);
        EXPECT_EQ(sprite->hotX, c.hotX) << c.askX << "," << c.askY;
        EXPECT_EQ(sprite->hotY, c.hotY) << c.askX << "," << c.askY;
        EXPECT_EQ(sprite->width, 5);
        EXPECT_EQ(sprite->height, 4);
    }
    // The centre of an even size rounds down: 4 gives 2.
    sprite->width = 4;
    gfx_set_hotspot(sprite, -1, -1);
    EXPECT_EQ(sprite->hotX, 2);
}

TEST_F(Chunk, ReadSpriteOverwritesTheStoredHotspot) {
    for (const auto& c : HOTSPOTS) {
        Stream* s = open(sprite_chunk(5, 4, 0x1234, -7) + Bytes{MARK});
        Sprite* sprite = gfx_read_sprite(s, c.askX, c.askY);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->width, 5);
        EXPECT_EQ(sprite->height, 4);
        EXPECT_EQ(sprite->hotX, c.hotX);
        EXPECT_EQ(sprite->hotY, c.hotY);
        const uint8_t* px = sprite_pixels(sprite);
        EXPECT_EQ(px[0], 1);
        EXPECT_EQ(px[19], 20);
        EXPECT_TRUE(gfx_sprite_ok(sprite));
        EXPECT_EQ(sys_getc(s), MARK);
        sys_free(sprite);
    }
}

std::vector<uint8_t> numbered_surface() {
    std::vector<uint8_t> s(SCREEN_BYTES);
    for (int i = 0; i < SCREEN_BYTES; ++i) s[i] = static_cast<uint8_t>(i % 251); // zeros too
    return s;
}

TEST_F(Chunk, GrabCopiesTheAreaIntoANewSprite) {
    auto surface = numbered_surface();
    Sprite* sprite = gfx_grab(100, 60, 140, 40, nullptr, surface.data());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sys_block_size(sprite), 140u * 40u + 8u);
    EXPECT_EQ(sprite->width, 140);
    EXPECT_EQ(sprite->height, 40);
    EXPECT_EQ(sprite->hotX, 0);
    EXPECT_EQ(sprite->hotY, 0);
    const uint8_t* px = sprite_pixels(sprite);
    int zeros = 0;
    for (int k = 0; k < 40; ++k)
        for (int i = 0; i < 140; ++i) {
            uint8_t want = surface[(60 + k) * 320 + 100 + i];
            ASSERT_EQ(px[k * 140 + i], want) << "row " << k << " column " << i;
            zeros += want == 0;
        }
    EXPECT_GT(zeros, 0); // colour 0 is copied like any other
    sys_free(sprite);
}

TEST_F(Chunk, GrabIntoAPassedSpriteAllocatesNothing) {
    auto surface = numbered_surface();
    auto* sprite = static_cast<Sprite*>(sys_alloc(8 + 6));
    sprite->hotX = sprite->hotY = 5;
    sys_fail_allocations_after(0); // an allocation would end the program
    EXPECT_EQ(gfx_grab(317, 198, 3, 2, sprite, surface.data()), sprite);
    EXPECT_EQ(sprite->width, 3);
    EXPECT_EQ(sprite->height, 2);
    EXPECT_EQ(sprite->hotX, 0);
    EXPECT_EQ(sprite->hotY, 0);
    const uint8_t* px = sprite_pixels(sprite);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(px[k * 3 + i], surface[(198 + k) * 320 + 317 + i]);
    sys_free(sprite);
}

// An area that does not lie inside the surface, or a sprite without the room for it, would
// be read or written beyond its end: the grab refuses it and touches nothing.
TEST_F(Chunk, GrabRefusesWhatWouldGoBeyondTheSurfaceOrTheSprite) {
    handlerCalls = 0;
    outOfMemoryHandler = [] { ++handlerCalls; };
    auto surface = numbered_surface();
    const struct {
        int16_t x, y, w, h;
    } areas[] = {{-1, 0, 10, 10},      {0, -1, 10, 10},  {311, 0, 10, 1},     {0, 191, 1, 10},
                 {0, 0, 0, 5},         {0, 0, 5, 0},     {0, 0, -3, 5},       {0, 0, 321, 1},
                 {32767, 32767, 2, 2}, {0, 0, 320, 201}, {30000, 0, 30000, 1}};
    sys_fail_allocations_after(0); // an allocation would call the handler
    for (const auto& a : areas)
        EXPECT_EQ(gfx_grab(a.x, a.y, a.w, a.h, nullptr, surface.data()), nullptr)
            << a.x << "," << a.y << " " << a.w << "x" << a.h;
    EXPECT_EQ(handlerCalls, 0);
    sys_fail_allocations_after(-1);

    auto* small = static_cast<Sprite*>(sys_alloc(8 + 5));
    *small = Sprite{7, 7, 7, 7};
    EXPECT_EQ(gfx_grab(0, 0, 3, 2, small, surface.data()), nullptr);
    EXPECT_EQ(small->width, 7);
    EXPECT_EQ(small->hotX, 7);
    sys_free(small);

    // The whole surface is one area that lies inside it.
    Sprite* whole = gfx_grab(0, 0, 320, 200, nullptr, surface.data());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(sprite_pixels(whole)[63999], surface[63999]);
    sys_free(whole);
}

TEST_F(Chunk, GrabOutOfMemory) {
    handlerCalls = 0;
    outOfMemoryHandler = [] { ++handlerCalls; };
    auto surface = numbered_surface();
    sys_fail_allocations_after(0);
    EXPECT_EQ(gfx_grab(0, 0, 10, 10, nullptr, surface.data()), nullptr);
    EXPECT_EQ(handlerCalls, 1);
}

} // namespace
