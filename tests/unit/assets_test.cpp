// SPDX-License-Identifier: GPL-3.0-or-later
// The asset files as built: every chunk reads back byte for byte, the encoder follows every
// rule of the coding, and the palette keeps the texts readable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <set>

#include "assets/tool/encode.h"
#include "game/catalogue.h"
#include "gfx/chunk.h"
#include "tests/unit/case_names.h"
#include "tests/unit/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads an item back through the game's own chunk reader.
Bytes read_back(const Bytes& chunk) {
    std::string path = scratch_dir() + "/chunk";
    write_bytes(path, chunk);
    Stream* f = sys_fopen(path.c_str(), "rb");
    uint8_t* block = gfx_read_chunk(f);
    bool atEnd = sys_getc(f) == -1;
    sys_fclose(f);
    Bytes out(block, block + sys_block_size(block));
    sys_free(block);
    EXPECT_TRUE(atEnd) << "the reader stops right after the chunk";
    return out;
}

struct CodingCase {
    const char* what;
    Bytes item;
    Bytes chunk;
};

class CodingTest : public ::testing::TestWithParam<CodingCase> {};

TEST_P(CodingTest, EncodesAndReadsBack) {
    const CodingCase& c = GetParam();
    EXPECT_EQ(encode_chunk(c.item), c.chunk) << c.what;
    EXPECT_EQ(read_back(c.chunk), c.item) << c.what;
}

Bytes run(size_t n, uint8_t v) {
    return Bytes(n, v);
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CodingTest,
    ::testing::Values(CodingCase{"a long run", run(100, 7), {100, 0, 4, 0, 0xFF, 7, 0xE3, 7}},
                      CodingCase{"runs of 64 and one", run(65, 0), {65, 0, 3, 0, 0xFF, 0, 0}},
                      CodingCase{"bytes of 192 and above go as runs",
                                 cat({run(10, 1), {200}, run(10, 1)}),
                                 {21, 0, 6, 0, 0xC9, 1, 0xC0, 200, 0xC9, 1}},
                      CodingCase{"coded data as long as the item is stored raw",
                                 {1, 2, 2, 2, 0xC8},
                                 // coded: 01 C2 02 C0 C8 would be 5 bytes, the item's size
                                 {5, 0, 5, 0, 1, 2, 2, 2, 0xC8}},
                      CodingCase{"coded data longer than the item is stored raw",
                                 {0xC8, 0xC9, 0xCA},
                                 {3, 0, 3, 0, 0xC8, 0xC9, 0xCA}},
                      CodingCase{"one byte", {9}, {1, 0, 1, 0, 9}}),
    NamedByWhat());

// Splits a built file into its chunks as stored.
std::vector<Bytes> chunks_of(const Bytes& file) {
    std::vector<Bytes> chunks;
    size_t at = 0;
    while (at + 4 <= file.size()) {
        size_t stored = file[at + 2] | file[at + 3] << 8;
        if (at + 4 + stored > file.size()) break;
        auto from = file.begin() + static_cast<std::ptrdiff_t>(at);
        chunks.emplace_back(from, from + static_cast<std::ptrdiff_t>(4 + stored));
        at += 4 + stored;
    }
    EXPECT_EQ(at, file.size()) << "the file is whole chunks and nothing else";
    return chunks;
}

TEST(BuiltFiles, EveryChunkReadsBackAndEncodesTheSame) {
    for (auto [name, count] : {std::pair{TITLE_ASSET_FILE, 22u}, std::pair{GAME_ASSET_FILE, 45u}}) {
        std::vector<Bytes> chunks = chunks_of(read_bytes(data_dir() + "/" + name));
        ASSERT_EQ(chunks.size(), count) << name;
        size_t saved = 0;
        for (size_t i = 0; i < chunks.size(); ++i) {
            Bytes item = read_back(chunks[i]);
            EXPECT_EQ(item.size(), size_t(chunks[i][0] | chunks[i][1] << 8)) << name << " " << i;
            EXPECT_EQ(encode_chunk(item), chunks[i]) << name << " chunk " << i + 1;
            saved += item.size() + 4 - chunks[i].size();
        }
        EXPECT_GT(saved, 0u) << name << ": run-length coding saves something";
    }
}

// WCAG contrast of two palette entries, 6-bit components scaled to 8 bits.
double luminance(const uint8_t* rgb) {
    double l[3];
    for (int k = 0; k < 3; ++k) {
        double c = std::round(rgb[k] * 255.0 / 63.0) / 255.0;
        l[k] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

double contrast(const Bytes& palette, int a, int b) {
    double la = luminance(&palette[a * 3]), lb = luminance(&palette[b * 3]);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(BuiltFiles, TextsReadOnTheirBackgrounds) {
    std::vector<Bytes> chunks = chunks_of(read_bytes(data_dir() + "/" + TITLE_ASSET_FILE));
    ASSERT_GE(chunks.size(), 2u);
    Bytes palette = read_back(chunks[0]), backdrop = read_back(chunks[1]);
    ASSERT_EQ(palette.size(), 768u);
    ASSERT_EQ(backdrop.size(), 64000u);
    // The dialog's texts on its box, the name field's text on its cells.
    EXPECT_GE(contrast(palette, 12, 25), 4.5);
    EXPECT_GE(contrast(palette, 14, 25), 4.5);
    EXPECT_GE(contrast(palette, 12, 4), 4.5);
    // The menu, result and table texts on every colour of the title backdrop where they are
    // written: columns 2 to 169, rows 10 to 149 (the frame of the slate around them is not).
    std::set<int> area;
    for (int y = 10; y <= 149; ++y)
        for (int x = 2; x <= 169; ++x) area.insert(backdrop[y * 320 + x]);
    for (int text : {10, 11, 12, 14})
        for (int background : area)
            EXPECT_GE(contrast(palette, text, background), 4.5)
                << "colour " << text << " on " << background;
}

} // namespace
