// SPDX-License-Identifier: GPL-3.0-or-later
// The docs' GIF writer, read back by a decoder of its own: every frame must show exactly the
// colours of its pixels through its palette, for its time, whatever was stored of it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/unit/case_names.h"
#include "tests/unit/test_support.h"
#include "tools/gif.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Decoded {
    int width = 0, height = 0;
    bool loops = false;
    std::vector<Bytes> pictures; // RGB, 3 bytes a pixel, the whole canvas after each frame
    // Kept in the unit the file stores, hundredths of a second, so they compare directly with
    // delayCs.
    std::vector<int> delays;
};

// Codes of growing width, least significant bit first.
Bytes lzw_decode(const Bytes& data, int minSize) {
    // With minSize 8 the pixel values are 0 to 255, clear is 256, end is 257 and the first string
    // added gets 258.
    const int clear = 1 << minSize, end = clear + 1;
    std::vector<Bytes> table;
    auto reset = [&] {
        // The clear and end codes hold empty places, so a string's index in the table is its code.
        table.assign(static_cast<size_t>(end) + 1, {});
        for (int i = 0; i < clear; ++i) table[i] = {static_cast<uint8_t>(i)};
    };
    reset();
    // -1 marks the first code after a start or a clear, which has no string before it and so adds
    // none.
    int width = minSize + 1, previous = -1;
    size_t bit = 0;
    Bytes out;
    for (;;) {
        if (bit + width > data.size() * 8) break;
        int code = 0;
        // A code may straddle bytes: the first one of 9 bits takes all of byte 0 and the lowest
        // bit of byte 1.
        for (int i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        if (code == clear) {
            reset();
            width = minSize + 1;
            previous = -1;
            continue;
        }
        if (code == end) return out;
        Bytes entry;
        if (code < static_cast<int>(table.size()))
            entry = table[code];
        else if (code == static_cast<int>(table.size()) && previous >= 0) {
            // The code names the string about to be added, which must be the previous string plus
            // its own first byte. Three pixels of 7 may come as 7, 258: 258 is not there yet and
            // becomes 7 7.
            entry = table[previous];
            entry.push_back(table[previous][0]);
        } else {
            ADD_FAILURE() << "code " << code << " not in the table of " << table.size();
            return out;
        }
        out.insert(out.end(), entry.begin(), entry.end());
        // Codes end at 12 bits, so a full table takes no more strings and serves as it is until a
        // clear.
        if (previous >= 0 && table.size() < 4096) {
            Bytes added = table[previous];
            added.push_back(entry[0]);
            table.push_back(added);
            // Widened as soon as 512 strings are there, since the next code may be 512 itself,
            // which 9 bits cannot hold.
            if (table.size() == (1u << width) && width < 12) ++width;
        }
        previous = code;
    }
    ADD_FAILURE() << "no end code";
    return out;
}

Decoded decode(const Bytes& f) {
    Decoded d;
    size_t at = 6;
    // at() throws at the end of the data, so a file cut short ends the test instead of reading
    // past it.
    auto u8 = [&] { return f.at(at++); };
    auto u16 = [&] {
        int v = f.at(at) | f.at(at + 1) << 8;
        at += 2;
        return v;
    };
    auto sub_blocks = [&] {
        Bytes data;
        // Each block starts with its length, and a length of 0 ends the chain, leaving the
        // position at whatever follows.
        for (int n = u8(); n != 0; n = u8())
            for (int i = 0; i < n; ++i) data.push_back(u8());
        return data;
    };
    EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "GIF89a");
    d.width = u16();
    d.height = u16();
    int flags = u8();
    at += 2;
    Bytes global;
    // The low three bits give the size: 7 means 3 << 8 = 768 bytes, 256 colours.
    if (flags & 0x80)
        for (int i = 0; i < 3 << ((flags & 7) + 1); ++i) global.push_back(u8());
    Bytes canvas(static_cast<size_t>(d.width) * d.height * 3, 0);
    int transparent = -1, delay = 0;
    for (;;) {
        int kind = u8();
        if (kind == 0x3B) break;
        if (kind == 0x21) {
            int label = u8();
            Bytes data = sub_blocks();
            if (label == 0xF9) {
                // No index equals -1, so without the flag every pixel is drawn.
                transparent = (data[0] & 1) ? data[3] : -1;
                delay = data[1] | data[2] << 8;
                // The canvas is carried from frame to frame, which is right only for this
                // disposal.
                EXPECT_EQ((data[0] >> 2) & 7, 1) << "frames stay under the next one";
            } else if (label == 0xFF) {
                d.loops = true;
            }
            continue;
        }
        EXPECT_EQ(kind, 0x2C);
        int x = u16(), y = u16(), w = u16(), h = u16(), local = u8();
        Bytes palette = global;
        if (local & 0x80) {
            palette.clear();
            for (int i = 0; i < 3 << ((local & 7) + 1); ++i) palette.push_back(u8());
        }
        int minSize = u8();
        Bytes indices = lzw_decode(sub_blocks(), minSize);
        EXPECT_EQ(indices.size(), static_cast<size_t>(w) * h);
        EXPECT_LE(x + w, d.width);
        EXPECT_LE(y + h, d.height);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                size_t k = static_cast<size_t>(j) * w + i;
                // A transparent pixel keeps what earlier frames drew there; the size check keeps
                // short data, already reported above, from being read past its end.
                if (k >= indices.size() || indices[k] == transparent) continue;
                size_t p = (static_cast<size_t>(y + j) * d.width + x + i) * 3;
                for (int c = 0; c < 3; ++c) canvas[p + c] = palette[indices[k] * 3 + c];
            }
        d.pictures.push_back(canvas);
        d.delays.push_back(delay);
        // Transparency holds for one image only; the next must state its own.
        transparent = -1;
    }
    return d;
}

Bytes expected_rgb(const GifFrame& f, int w, int h, int scale) {
    Bytes rgb;
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x) {
            // Integer division repeats each pixel: at scale 3, columns 0 to 2 all read pixel 0.
            uint8_t v = f.pixels[(y / scale) * w + x / scale];
            for (int c = 0; c < 3; ++c) rgb.push_back(platform_dac_to_8bit(f.dac[v * 3 + c]));
        }
    return rgb;
}

std::array<uint8_t, 768> ramp(int shift) {
    std::array<uint8_t, 768> dac{};
    // Values stay within the DAC's 0 to 63. Colours repeat every 64 entries, so different indices
    // can look alike, and only colours are compared.
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 7 + shift) % 64);
    return dac;
}

struct GifCase {
    const char* what;
    int width, height, scale;
    std::vector<GifFrame> frames;
};

std::vector<GifCase> cases() {
    // A fixed seed gives the same clips on every run.
    std::mt19937 random(13);
    auto noise = [&](int n) {
        Bytes b(static_cast<size_t>(n));
        for (auto& v : b) v = static_cast<uint8_t>(random());
        return b;
    };
    std::vector<GifCase> all;
    // Noise fills the code table many times over: it must be cleared and begun again.
    all.push_back({"noise over a whole screen", 320, 200, 1, {{noise(64000), ramp(0), 5}}});
    // A small change, a change to every colour but one, no change, a change of palette.
    GifFrame a{Bytes(40 * 30, 3), ramp(1), 7};
    GifFrame b = a;
    // The two changed pixels lie apart, at column 9 of row 5 and column 30 of row 20, with
    // unchanged ones between them.
    b.pixels[5 * 40 + 9] = 200;
    b.pixels[20 * 40 + 30] = 0;
    GifFrame c = b;
    // Pixels 0 to 254 take the values 1 to 255; pixel 2 gets the 3 it already had.
    for (int i = 0; i < 255; ++i) c.pixels[i] = static_cast<uint8_t>(i + 1);
    GifFrame same = c;
    same.delayCs = 2;
    GifFrame faded = c;
    // Every component moves by 8 modulo 64, so each colour changes though no index does.
    faded.dac = ramp(9);
    const GifFrame& back = a;
    all.push_back({"changes, none and a palette", 40, 30, 1, {a, b, c, same, faded, back}});
    all.push_back({"the same, each pixel doubled", 40, 30, 2, {a, b, c, same, faded, back}});
    all.push_back({"noise in big pixels", 64, 48, 3, {{noise(64 * 48), ramp(4), 1}}});
    return all;
}

class GifTest : public ::testing::TestWithParam<GifCase> {};

TEST_P(GifTest, EveryFrameReadsBackAsDrawn) {
    const GifCase& g = GetParam();
    std::string path = scratch_dir() + "/clip.gif";
    ASSERT_TRUE(gif_write(path, g.frames, g.width, g.height, g.scale));
    Decoded d = decode(read_bytes(path));
    EXPECT_EQ(d.width, g.width * g.scale);
    EXPECT_EQ(d.height, g.height * g.scale);
    EXPECT_TRUE(d.loops);
    // Must stop here on a mismatch, as the loop indexes pictures and delays by frame number.
    ASSERT_EQ(d.pictures.size(), g.frames.size());
    for (size_t n = 0; n < g.frames.size(); ++n) {
        // Compared as a bool so that a failure doesn't print the pixel bytes.
        EXPECT_EQ(d.pictures[n] == expected_rgb(g.frames[n], g.width, g.height, g.scale), true)
            << g.what << ": frame " << n;
        EXPECT_EQ(d.delays[n], g.frames[n].delayCs) << g.what << ": frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, GifTest, ::testing::ValuesIn(cases()), NamedByWhat());

// The reader builds its table one code behind the writer, and both must widen their codes at
// the same code: pictures of every length from 240 to 560 pixels cross the widening to 10
// bits at every point of their ends.
TEST(Gif, PicturesOfEveryLengthAroundAWideningReadBack) {
    std::mt19937 random(7);
    std::string path = scratch_dir() + "/clip.gif";
    for (int n = 240; n <= 560; ++n) {
        GifFrame f{Bytes(static_cast<size_t>(n)), ramp(2), 3};
        // Among 200 random values few pairs repeat, so the table grows by nearly one string a
        // pixel.
        for (auto& v : f.pixels) v = static_cast<uint8_t>(random() % 200);
        ASSERT_TRUE(gif_write(path, {f}, n, 1));
        Decoded d = decode(read_bytes(path));
        ASSERT_EQ(d.pictures.size(), 1u);
        ASSERT_TRUE(d.pictures[0] == expected_rgb(f, n, 1, 1)) << n << " pixels";
    }
}

TEST(Gif, RefusesFramesOfTheWrongSizeAndNothingToWrite) {
    std::string path = scratch_dir() + "/clip.gif";
    EXPECT_FALSE(gif_write(path, {}, 320, 200));
    // Ten pixels, where 320 by 200 needs 64000.
    EXPECT_FALSE(gif_write(path, {{Bytes(10, 0), ramp(0), 1}}, 320, 200));
    // The frame has the right four pixels here, so only the missing directory can make it fail.
    EXPECT_FALSE(
        gif_write(scratch_dir() + "/no/such/dir/clip.gif", {{Bytes(4, 0), ramp(0), 1}}, 2, 2));
}

} // namespace
