// SPDX-License-Identifier: GPL-3.0-or-later
// Picture chunks and sprites.
#include "gfx/chunk.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "gfx/display.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool gfx_sprite_ok(const Sprite* s) {
    if (!s || sys_block_size(s) < 8 || s->width < 1 || s->height < 1) return false;
    return size_t{8} + size_t(s->width) * size_t(s->height) <= sys_block_size(s);
}

namespace {

// The coded data of one chunk, taken from the stream in one block read and decoded from
// memory, with room behind it for the decoder's whole-word reads. Bytes beyond the end of the
// file read as 255 here, as a byte read there gives -1, whose low byte the decoder sees.
constexpr size_t SLACK = 128;
uint8_t codedData[65535 + SLACK];

// One bit per byte of the 64 at p: set where the byte is 192 or more (a run code, or the
// value byte of one), that is where its bits 7 and 6 are both set.
uint64_t high_bytes(const uint8_t* p) {
    uint64_t mask = 0;
#if defined(__SSE2__)
    for (int i = 0; i < 4; ++i) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        auto both = _mm_movemask_epi8(v) & _mm_movemask_epi8(_mm_slli_epi16(v, 1));
        mask |= uint64_t(static_cast<uint16_t>(both)) << (16 * i);
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        for (int i = 0; i < 8; ++i) {
            uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            uint64_t top = w & (w << 1) & 0x8080808080808080u;
            mask |= ((top >> 7) * 0x0102040810204080u >> 56) << (8 * i);
        }
    } else {
        for (int i = 0; i < 64; ++i)
            if (p[i] >= 192) mask |= uint64_t{1} << i;
    }
#endif
    return mask;
}

// Writes 64 bytes of v at out, the byte spread over a register by one multiplication: the
// fill a compiler builds for memset takes a chain of shuffles under clang, and runs are most
// of what loading the art files does.
inline void fill64(uint8_t* out, uint8_t v) {
#if defined(__SSE2__)
    const uint64_t bytes = 0x0101010101010101u * uint64_t{v};
    __m128i fill = _mm_set1_epi64x(static_cast<long long>(bytes));
    for (int i = 0; i < 4; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), fill);
#else
    std::memset(out, v, 64);
#endif
}

// The plain decoder, one code at a time: what the data means, and the ends of every chunk.
void decode_tail(const uint8_t* in, const uint8_t* inEnd, uint8_t* out, uint8_t* outEnd) {
    while (in < inEnd) {
        uint8_t c = *in++;
        if (c < 192) {
            if (out < outEnd) *out++ = c;
            continue;
        }
        if (in == inEnd) break; // a run code as the last stored byte: no value byte to read
        uint8_t v = *in++;
        size_t run = std::min<size_t>((c & 63) + 1, size_t(outEnd - out));
        std::memset(out, v, run);
        out += run;
    }
}

// Decodes count coded bytes at in (followed by SLACK readable bytes) into size bytes at out.
// Nothing is written past out + size and nothing beyond in + count is taken as data. Loading
// the art files is mostly this loop, so it goes 64 bytes at a time: which bytes are run codes
// follows from a mask of the bytes of 192 or more, as a byte right after a run code is its
// value whatever it holds (found the way escaped characters are found: a series of high bytes
// alternates code, value, code...). Between two run codes lie plain bytes, copied 16 at a
// time; a run is written 64 bytes at a time. Both write beyond what they mean to, into what
// the next code writes, so they run only while the block has room for that; the plain decoder
// takes the rest.
void decode(const uint8_t* in, size_t count, uint8_t* out, size_t size) {
    constexpr uint64_t ODD_BITS = 0xAAAAAAAAAAAAAAAAu;
    uint8_t* outEnd = out + size;
    size_t base = 0;            // start of the 64-byte window
    size_t at = 0;              // the next code, from the window's start (0..65)
    uint64_t carried = 0;       // 1 when the window's first byte is the value of the last run
    while (base + 64 < count) { // a run code at 63 still has its value byte inside the data
        const uint8_t* w = in + base;
        uint64_t high = high_bytes(w);
        uint64_t starts = high & ~carried;
        uint64_t codes = ((((starts << 1) | ODD_BITS) - starts) ^ ODD_BITS) & high;
        while (codes) {
            if (size_t(outEnd - out) < 128) goto rest;
            size_t code = static_cast<size_t>(std::countr_zero(codes));
            codes &= codes - 1;
            size_t plain = code - at;
            std::memcpy(out, w + at, 16);
            for (size_t i = 16; i < plain; i += 16) std::memcpy(out + i, w + at + i, 16);
            out += plain;
            fill64(out, w[code + 1]);
            out += (w[code] & 63) + 1;
            at = code + 2;
        }
        if (at < 64) {
            if (size_t(outEnd - out) < 128) goto rest;
            for (size_t i = 0; i < 64 - at; i += 16) std::memcpy(out + i, w + at + i, 16);
            out += 64 - at;
            at = 64;
        }
        base += 64;
        at -= 64;
        carried = at;
    }
rest:
    decode_tail(in + base + at, in + count, out, outEnd);
}

} // namespace

uint8_t* gfx_read_chunk(Stream* file) {
    uint16_t unpackedSize = sys_getw(file);
    auto* block = static_cast<uint8_t*>(sys_alloc(unpackedSize));
    if (!block) {
        gfx_memory_ran_out();
        return nullptr;
    }
    uint16_t storedCount = sys_getw(file);
    if (storedCount == unpackedSize) {
        sys_fread(block, 1, storedCount, file);
        return block;
    }
    size_t got = sys_fread(codedData, 1, storedCount, file);
    std::memset(codedData + got, 0xFF, storedCount - got);
    decode(codedData, storedCount, block, unpackedSize);
    return block;
}

Sprite* gfx_read_sprite(Stream* file, int16_t hotX, int16_t hotY) {
    auto* sprite = reinterpret_cast<Sprite*>(gfx_read_chunk(file));
    // A chunk too short to hold even the header cannot carry a hotspot.
    if (sprite && sys_block_size(sprite) >= 8) gfx_set_hotspot(sprite, hotX, hotY);
    return sprite;
}

void gfx_set_hotspot(Sprite* sprite, int16_t hotX, int16_t hotY) {
    auto pick = [](int16_t r, int16_t size) -> int16_t {
        if (r >= 0) return r;
        if (r == -1) return static_cast<int16_t>(size / 2);
        return static_cast<int16_t>(size - 1);
    };
    sprite->hotX = pick(hotX, sprite->width);
    sprite->hotY = pick(hotY, sprite->height);
}

Sprite* gfx_grab(int16_t x, int16_t y, int16_t width, int16_t height, Sprite* sprite,
                 const uint8_t* source) {
    // The area must lie inside the surface and fit the sprite passed in: anything else would
    // read or write beyond them, so it is refused and nothing is touched.
    if (width < 1 || height < 1 || x < 0 || y < 0 || x + width > SCREEN_WIDTH ||
        y + height > SCREEN_HEIGHT)
        return nullptr;
    size_t bytes = size_t{8} + size_t(width) * size_t(height);
    if (sprite && sys_block_size(sprite) < bytes) return nullptr;
    if (!sprite) {
        sprite = static_cast<Sprite*>(sys_alloc(static_cast<uint16_t>(bytes)));
        if (!sprite) {
            gfx_memory_ran_out();
            return nullptr;
        }
    }
    sprite->width = width;
    sprite->height = height;
    sprite->hotX = 0;
    sprite->hotY = 0;
    uint8_t* px = sprite_pixels(sprite);
    for (int k = 0; k < height; ++k)
        std::memcpy(px + k * width, source + (y + k) * SCREEN_WIDTH + x, size_t(width));
    return sprite;
}
