// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files with zlib alone, where no libpng is at hand (the Windows build): 8-bit RGB and RGBA
// written without filters, and read back from any non-interlaced 8-bit grey, RGB, RGBA or
// palette file.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/png/png_read.h"
#include "platform/png/png_write.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes and reads PNG files using zlib only for the packing and checksums. Writing puts a zero
// filter byte before each row, compresses the whole, wraps it in chunks and stores the finished
// file in one go. Reading runs the other way: it collects the chunks, unpacks them into rows that
// each still have their filter byte, undoes the filters in place and converts the pixels to RGB.
// Both directions rely on that layout of row + 1 bytes a line.
constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Decompressed picture data beyond this is refused: no snapshot or sheet comes near it.
constexpr size_t MOST_PIXEL_BYTES = size_t{256} << 20;

void put32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t get32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The length counts the data alone, but the checksum covers type and data, so start is taken after
// the length is written. An empty chunk such as IEND has length 0 and a checksum over its four
// type bytes.
void put_chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

bool write_rows(const char* path, const uint8_t* pixels, int w, int h, uint8_t colourType,
                int bytesPerPixel) {
    if (w <= 0 || h <= 0) return false;
    size_t row = static_cast<size_t>(w) * static_cast<size_t>(bytesPerPixel);
    Bytes raw;
    // For 320x200 RGB a row is 960 bytes, so raw takes 961 x 200 = 192200.
    raw.reserve((row + 1) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0); // no filter
        const uint8_t* from = pixels + row * static_cast<size_t>(y);
        raw.insert(raw.end(), from, from + row);
    }
    // compress2 needs room for the worst case; it then sets packedSize to the bytes really used,
    // and the buffer is cut to that.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK)
        return false;
    packed.resize(packedSize);

    Bytes header;
    put32(header, static_cast<uint32_t>(w));
    put32(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    Bytes file(SIGNATURE, SIGNATURE + 8);
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", packed);
    put_chunk(file, "IEND", {});

    // Opened only once the whole file stands in memory, so a failed compression leaves an existing
    // file as it was.
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

bool read_all(const char* path, Bytes& out) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) out.insert(out.end(), block, block + n);
    // fread gives 0 both at the end of the file and on an error; only ferror tells them apart.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Picks whichever of left (a), above (b) and above left (c) lies nearest to a + b - c, ties going
// to a, then b. With a = 50, b = 60, c = 40 the target is 70, the distances are 20, 10 and 30, and
// the result is 60.
uint8_t paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the row filters in place; false for an unknown filter.
bool unfilter(Bytes& raw, size_t row, size_t rows, size_t bpp) {
    const uint8_t* above = nullptr;
    for (size_t y = 0; y < rows; ++y) {
        uint8_t* line = raw.data() + y * (row + 1);
        uint8_t filter = line[0];
        uint8_t* px = line + 1;
        // Must run left to right and top to bottom: a, b and c have to be bytes already restored.
        // Neighbours outside the picture count as 0.
        for (size_t i = 0; i < row; ++i) {
            int a = i >= bpp ? px[i - bpp] : 0;
            int b = above ? above[i] : 0;
            int c = above && i >= bpp ? above[i - bpp] : 0;
            switch (filter) {
            case 0:
                break;
            case 1:
                px[i] = static_cast<uint8_t>(px[i] + a);
                break;
            case 2:
                px[i] = static_cast<uint8_t>(px[i] + b);
                break;
            case 3:
                // The sum is an int, so it does not wrap before halving: 200 and 100 give 150.
                px[i] = static_cast<uint8_t>(px[i] + (a + b) / 2);
                break;
            case 4:
                px[i] = static_cast<uint8_t>(px[i] + paeth(a, b, c));
                break;
            default:
                return false;
            }
        }
        above = px;
    }
    return true;
}

} // namespace

bool png_write_rgb(const char* path, const uint8_t* rgb, int w, int h) {
    return write_rows(path, rgb, w, h, 2, 3);
}

bool png_write_rgba(const char* path, const uint8_t* rgba, int w, int h) {
    return write_rows(path, rgba, w, h, 6, 4);
}

bool png_read_rgb(const char* path, PngImage& out) {
    Bytes file;
    if (!read_all(path, file) || file.size() < 8 || std::memcmp(file.data(), SIGNATURE, 8) != 0)
        return false;
    uint32_t w = 0, h = 0;
    uint8_t colourType = 0;
    Bytes palette, packed;
    bool header = false;
    // 12 bytes is the smallest chunk: length, type and checksum, four each, with no data.
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t length = get32(&file[at]);
        // The loop condition keeps this subtraction from going below zero.
        if (length > file.size() - at - 12) return false;
        std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const uint8_t* data = &file[at + 8];
        if (type == "IHDR") {
            // 8 bits a sample, no interlace: what the writers here and in libpng's default make.
            if (length != 13 || data[8] != 8 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return false;
            w = get32(data);
            h = get32(data + 4);
            colourType = data[9];
            header = true;
        } else if (type == "PLTE") {
            palette.assign(data, data + length);
        } else if (type == "IDAT") {
            // One compressed stream may be split over several IDAT chunks, so they are joined
            // before unpacking.
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    size_t bpp = colourType == 0   ? 1
                 : colourType == 2 ? 3
                 : colourType == 3 ? 1
                 : colourType == 6 ? 4
                                   : 0;
    if (!header || bpp == 0 || w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) return false;
    size_t row = w * bpp;
    size_t rawSize = (row + 1) * h;
    if (rawSize > MOST_PIXEL_BYTES) return false;
    Bytes raw(rawSize);
    uLongf got = static_cast<uLongf>(rawSize);
    // A stream shorter than the header promises is refused too, and the filters are undone only
    // once every row is there.
    if (uncompress(raw.data(), &got, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        got != rawSize || !unfilter(raw, row, h, bpp))
        return false;

    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.rgb.assign(static_cast<size_t>(w) * h * 3, 0);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const uint8_t* px = raw.data() + y * (row + 1) + 1 + x * bpp;
            uint8_t* o = &out.rgb[(y * w + x) * 3];
            if (colourType == 3) {
                // A palette may be short or absent: index 5 needs 18 bytes. By now out has been
                // resized and perhaps partly filled, so its contents mean nothing after false.
                if (size_t{px[0]} * 3 + 3 > palette.size()) return false;
                std::memcpy(o, &palette[px[0] * 3u], 3);
            } else if (colourType == 0) {
                o[0] = o[1] = o[2] = px[0];
            } else {
                std::memcpy(o, px, 3); // RGBA: the alpha left out
            }
        }
    return true;
}
