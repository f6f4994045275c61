// SPDX-License-Identifier: GPL-3.0-or-later
// The chunk encoder.
#include "assets/tool/encode.h"

#include <algorithm>

// Packs an item into a chunk. For a sprite, sprite_bytes first puts the size in front of the
// pixels; encode_chunk then tries rle_encode and keeps the result only if it is shorter. Lengths
// are stored as 16-bit words, low byte first, so both functions stop on anything over 65535 bytes.
std::vector<uint8_t> rle_encode(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < bytes.size();) {
        uint8_t v = bytes[i];
        size_t n = 1;
        while (i + n < bytes.size() && bytes[i + n] == v && n < 64) ++n;
        // One or two equal bytes gain nothing from a run code of two bytes. Three 5s do: they
        // become 194, 5.
        if (v < 192 && n <= 2) {
            out.insert(out.end(), n, v);
        } else {
            out.push_back(static_cast<uint8_t>(192 + n - 1));
            out.push_back(v);
        }
        i += n;
    }
    return out;
}

std::vector<uint8_t> encode_chunk(const std::vector<uint8_t>& item) {
    // An empty item is refused as well as one too long for the header.
    if (item.empty() || item.size() > 65535) art_fail("an item must hold 1 to 65535 bytes");
    std::vector<uint8_t> coded = rle_encode(item);
    const std::vector<uint8_t>& data = coded.size() < item.size() ? coded : item;
    // Sized once and filled in place: the header words, then the data.
    std::vector<uint8_t> chunk(4 + data.size());
    chunk[0] = static_cast<uint8_t>(item.size() & 0xFF);
    chunk[1] = static_cast<uint8_t>(item.size() >> 8);
    chunk[2] = static_cast<uint8_t>(data.size() & 0xFF);
    chunk[3] = static_cast<uint8_t>(data.size() >> 8);
    std::copy(data.begin(), data.end(), chunk.begin() + 4);
    return chunk;
}

std::vector<uint8_t> sprite_bytes(const Image& image) {
    // The 8 is the header, so the limit covers the whole unpacked item and encode_chunk can take
    // it.
    if (image.w < 1 || image.h < 1 || image.w * image.h + 8 > 65535)
        art_fail("a sprite must be at least 1x1 and at most 65527 pixels");
    // The header (width, height, a zero hotspot), then the pixels, in one block of known size.
    std::vector<uint8_t> out(8 + image.px.size(), 0);
    out[0] = static_cast<uint8_t>(image.w & 0xFF);
    out[1] = static_cast<uint8_t>(image.w >> 8);
    out[2] = static_cast<uint8_t>(image.h & 0xFF);
    out[3] = static_cast<uint8_t>(image.h >> 8);
    std::copy(image.px.begin(), image.px.end(), out.begin() + 8);
    return out;
}
