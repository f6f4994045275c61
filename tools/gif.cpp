// SPDX-License-Identifier: GPL-3.0-or-later
// The GIF writer: LZW with 8-bit codes, each frame stored as the rectangle that changed.
#include "tools/gif.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put_palette(Bytes& out, const std::array<uint8_t, 768>& dac) {
    for (uint8_t v : dac) out.push_back(platform_dac_to_8bit(v));
}

// Codes of growing width, least significant bit first, as GIF packs them.
struct BitPacker {
    Bytes bytes;
    uint32_t acc = 0;
    int bits = 0;
    void put(int code, int width) {
        acc |= static_cast<uint32_t>(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(static_cast<uint8_t>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    void flush() {
        if (bits > 0) bytes.push_back(static_cast<uint8_t>(acc & 0xFF));
        acc = 0;
        bits = 0;
    }
};

// LZW of 8-bit indices: clear code 256, end code 257, codes up to 12 bits wide; a full table
// is cleared and started again.
Bytes lzw(const Bytes& data) {
    constexpr int CLEAR = 256, END = 257, MAX_CODES = 4096;
    std::vector<uint16_t> child(static_cast<size_t>(MAX_CODES) * 256, 0);
    BitPacker out;
    int next = END + 1, width = 9;
    auto grow = [&] {
        if (next < MAX_CODES) {
            ++next;
            if (next > (1 << width) && width < 12) ++width;
        }
    };
    out.put(CLEAR, width);
    int prefix = data[0];
    for (size_t i = 1; i < data.size(); ++i) {
        int c = data[i];
        uint16_t& slot = child[static_cast<size_t>(prefix) * 256 + c];
        if (slot != 0) {
            prefix = slot;
            continue;
        }
        out.put(prefix, width);
        if (next < MAX_CODES) {
            slot = static_cast<uint16_t>(next);
            grow();
        } else {
            out.put(CLEAR, width);
            std::fill(child.begin(), child.end(), 0);
            next = END + 1;
            width = 9;
        }
        prefix = c;
    }
    out.put(prefix, width);
    grow(); // the reader adds an entry for the last code too before it reads the end code
    out.put(END, width);
    out.flush();
    return out.bytes;
}

// The rectangle where two frames differ: x, y, width, height; 0 wide when they are the same.
std::array<int, 4> changed(const Bytes& a, const Bytes& b, int w, int h) {
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (a[y * w + x] != b[y * w + x]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace

bool gif_write(const std::string& path, const std::vector<GifFrame>& frames, int width, int height,
               int scale) {
    if (frames.empty() || width <= 0 || height <= 0 || scale < 1) return false;
    for (const GifFrame& f : frames)
        if (f.pixels.size() != static_cast<size_t>(width) * height) return false;
    const int W = width * scale, H = height * scale;
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    put16(out, W);
    put16(out, H);
    out.push_back(0xF7); // a global table of 256 colours
    out.push_back(0);
    out.push_back(0);
    put_palette(out, frames[0].dac);
    // Loop for ever.
    for (uint8_t b : {0x21, 0xFF, 0x0B}) out.push_back(b);
    for (char c : std::string("NETSCAPE2.0")) out.push_back(static_cast<uint8_t>(c));
    for (uint8_t b : {3, 1, 0, 0, 0}) out.push_back(b);

    Bytes previous;
    for (size_t n = 0; n < frames.size(); ++n) {
        const GifFrame& f = frames[n];
        bool ownPalette = f.dac != frames[0].dac;
        bool samePalette = n > 0 && f.dac == frames[n - 1].dac;
        std::array<int, 4> r{0, 0, width, height};
        if (n > 0 && samePalette) {
            r = changed(previous, f.pixels, width, height);
            if (r[2] == 0) r = {0, 0, 1, 1}; // nothing changed: one pixel, for the delay
        }
        // Pixels that stay as they were go as a colour the frame's changed pixels do not use,
        // made transparent: long runs of one code that LZW packs tightly.
        int clear = -1;
        if (n > 0 && samePalette) {
            std::array<bool, 256> used{};
            for (int y = r[1]; y < r[1] + r[3]; ++y)
                for (int x = r[0]; x < r[0] + r[2]; ++x)
                    if (f.pixels[y * width + x] != previous[y * width + x])
                        used[f.pixels[y * width + x]] = true;
            for (int i = 0; i < 256 && clear < 0; ++i)
                if (!used[i]) clear = i;
        }
        // Graphic control: leave the frame in place under the next one; its delay.
        for (uint8_t b : {0x21, 0xF9, 0x04}) out.push_back(b);
        out.push_back(clear >= 0 ? 0x05 : 0x04);
        put16(out, std::clamp(f.delayCs, 0, 65535));
        out.push_back(static_cast<uint8_t>(clear >= 0 ? clear : 0));
        out.push_back(0);
        out.push_back(0x2C);
        put16(out, r[0] * scale);
        put16(out, r[1] * scale);
        put16(out, r[2] * scale);
        put16(out, r[3] * scale);
        out.push_back(ownPalette ? 0x87 : 0x00);
        if (ownPalette) put_palette(out, f.dac);
        Bytes area;
        area.reserve(static_cast<size_t>(r[2]) * r[3] * scale * scale);
        for (int y = r[1]; y < r[1] + r[3]; ++y)
            for (int sy = 0; sy < scale; ++sy)
                for (int x = r[0]; x < r[0] + r[2]; ++x) {
                    uint8_t v = f.pixels[y * width + x];
                    if (clear >= 0 && v == previous[y * width + x]) v = static_cast<uint8_t>(clear);
                    for (int sx = 0; sx < scale; ++sx) area.push_back(v);
                }
        Bytes code = lzw(area);
        out.push_back(8);
        for (size_t at = 0; at < code.size(); at += 255) {
            size_t n255 = std::min<size_t>(255, code.size() - at);
            out.push_back(static_cast<uint8_t>(n255));
            out.insert(out.end(), code.begin() + static_cast<long>(at),
                       code.begin() + static_cast<long>(at + n255));
        }
        out.push_back(0);
        previous = f.pixels;
    }
    out.push_back(0x3B);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
