// SPDX-License-Identifier: GPL-3.0-or-later
// The blocks and rectangles a redraw of the window touches.
#include "rows.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

// Blocks must tile a row exactly, or the last columns would go unwatched. Fewer than 64 of them
// keeps every shift of a RowBlocks defined, including the one by a whole row's width in the
// rectangle masks.
static_assert(ROW_BLOCKS * BLOCK_COLUMNS == PLATFORM_WIDTH && ROW_BLOCKS < 64);

// Overwrites changed, so it has to run before mark_recoloured_blocks, which adds to it. A second
// call with the same display finds nothing, since shown has caught up.
void take_changed_blocks(uint8_t* shown, const uint8_t* display, RowBlocks* changed) {
    for (int r = 0; r < PLATFORM_HEIGHT; ++r) {
        size_t at = static_cast<size_t>(r) * PLATFORM_WIDTH;
        RowBlocks blocks = 0;
        for (int b = 0; b < ROW_BLOCKS; ++b) {
            uint64_t was = 0, now = 0;
            // Eight one-byte pixels fill a uint64_t, so one comparison settles a block; memcpy
            // asks no alignment of the buffers.
            std::memcpy(&was, shown + at + b * BLOCK_COLUMNS, BLOCK_COLUMNS);
            std::memcpy(&now, display + at + b * BLOCK_COLUMNS, BLOCK_COLUMNS);
            if (was != now) blocks |= RowBlocks{1} << b;
        }
        changed[r] = blocks;
        if (blocks) std::memcpy(shown + at, display + at, PLATFORM_WIDTH);
    }
}

bool mark_recoloured_blocks(const uint8_t* shownDac, const uint8_t* dac, const uint8_t* display,
                            RowBlocks* changed, uint8_t* recoloured) {
    uint8_t any = 0;
    for (int i = 0; i < 256; ++i) {
        const uint8_t *was = shownDac + 3 * i, *now = dac + 3 * i;
        // Exactly 0 or 1, because the OR of these flags is later shifted into place as a block's
        // single bit.
        recoloured[i] = (was[0] != now[0]) | (was[1] != now[1]) | (was[2] != now[2]);
        any |= recoloured[i];
    }
    // By now recoloured is filled with zeros, so trim_run can still read it.
    if (!any) return false;
    for (int r = 0; r < PLATFORM_HEIGHT; ++r) {
        const uint8_t* row = display + static_cast<size_t>(r) * PLATFORM_WIDTH;
        RowBlocks marks = 0;
        for (int b = 0; b < ROW_BLOCKS; ++b) {
            const uint8_t* block = row + b * BLOCK_COLUMNS;
            uint8_t shows = 0;
            for (int x = 0; x < BLOCK_COLUMNS; ++x) shows |= recoloured[block[x]];
            marks |= RowBlocks{shows} << b;
        }
        changed[r] |= marks;
    }
    return true;
}

// If no pixel of the run changed, *from climbs to *to and the run comes back empty.
void trim_run(const uint8_t* row, RowBlocks drawn, const uint8_t* recoloured, int* from, int* to) {
    auto changed = [&](int x) {
        return (drawn >> (x / BLOCK_COLUMNS) & 1) != 0 || recoloured[row[x]] != 0;
    };
    while (*from < *to && !changed(*from)) ++*from;
    while (*to > *from && !changed(*to - 1)) --*to;
}

uint16_t source_index(int i, int outLength, int srcLength) {
    // Doubling both sides keeps the half-pixel centre in integers: 320 columns over 960 give 5 *
    // 320 / 1920 = 0 for i = 2 and 7 * 320 / 1920 = 1 for i = 3.
    return static_cast<uint16_t>((2 * i + 1) * srcLength / (2 * outLength));
}

void first_outputs(const uint16_t* source, int outLength, int srcLength, uint16_t* first) {
    // i only moves forward, which needs source in order. A source pixel that was skipped gets an
    // empty range: source {0, 0, 1, 3} with srcLength 4 gives first {0, 2, 3, 3, 4}.
    int i = 0;
    for (int s = 0; s <= srcLength; ++s) {
        while (i < outLength && source[i] < s) ++i;
        first[s] = static_cast<uint16_t>(i);
    }
}

int block_runs(RowBlocks blocks, int joinGap, int* from, int* to) {
    int count = 0;
    for (int b = 0; b < ROW_BLOCKS;) {
        if (!(blocks >> b & 1)) {
            ++b;
            continue;
        }
        int start = b;
        while (b < ROW_BLOCKS && (blocks >> b & 1)) ++b;
        // Blocks 0, 1 and 4 leave a gap of 4 - 2 = 2, so joinGap 2 makes one run [0, 5) and
        // joinGap 1 keeps two.
        if (count > 0 && start - to[count - 1] <= joinGap) {
            to[count - 1] = b;
        } else {
            from[count] = start;
            to[count++] = b;
        }
    }
    return count;
}

namespace {

// changed_rects with a given threshold; returns -1 when the rectangles do not fit.
int rects_joining_within(const RowBlocks* changed, int64_t outPixels, int64_t mergePixels,
                         DisplayRect* rects) {
    int count = 0;
    for (int top = 0; top < PLATFORM_HEIGHT; top += BAND_ROWS) {
        int bottom = top + BAND_ROWS < PLATFORM_HEIGHT ? top + BAND_ROWS : PLATFORM_HEIGHT;
        RowBlocks band = 0;
        for (int r = top; r < bottom; ++r) band |= changed[r];
        // Join runs whose gap is cheaper to send than a request of its own: a gap of g blocks
        // over the band's rows covers g * 8 * rows display pixels of outPixels / 64000 each,
        // and joins while that is less than mergePixels.
        int64_t blockPixels = int64_t{BLOCK_COLUMNS} * (bottom - top) * outPixels;
        // The - 1 keeps the limit strict. At 960 x 720 a full band gives 262143999 / 44236800 = 5
        // blocks; an output without area joins everything.
        int64_t joinGap =
            blockPixels > 0 ? (mergePixels * PLATFORM_PIXELS - 1) / blockPixels : ROW_BLOCKS;
        int from[ROW_BLOCKS], to[ROW_BLOCKS];
        int joined =
            block_runs(band, static_cast<int>(std::min<int64_t>(joinGap, ROW_BLOCKS)), from, to);
        for (int i = 0; i < joined; ++i) {
            RowBlocks mask = ((RowBlocks{1} << (to[i] - from[i])) - 1) << from[i];
            // Both searches end inside the band, since a run starts at a block set in at least one
            // of its rows.
            int first = top, last = bottom - 1;
            while (!(changed[first] & mask)) ++first;
            while (!(changed[last] & mask)) --last;
            DisplayRect rect{from[i] * BLOCK_COLUMNS, first, (to[i] - from[i]) * BLOCK_COLUMNS,
                             last + 1 - first};
            DisplayRect* above = nullptr;
            for (int k = 0; k < count && !above; ++k)
                if (rects[k].x == rect.x && rects[k].w == rect.w &&
                    rects[k].y + rects[k].h == rect.y)
                    above = &rects[k];
            if (above) {
                above->h += rect.h;
            } else {
                // Tested only for a new rectangle, as growing the one above takes no slot.
                if (count == MAX_UPDATE_RECTS) return -1;
                rects[count++] = rect;
            }
        }
    }
    return count;
}

} // namespace

int changed_rects(const RowBlocks* changed, int outW, int outH, DisplayRect* rects) {
    int64_t outPixels = int64_t{outW} * outH;
    // Ends because the gap grows until each band is one run, and 200 rows make only 25 bands. Each
    // try rewrites rects from the start.
    for (int64_t merge = MERGE_OUTPUT_PIXELS;; merge *= 4) {
        int count = rects_joining_within(changed, outPixels, merge, rects);
        if (count >= 0) return count;
    }
}
