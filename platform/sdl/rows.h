// SPDX-License-Identifier: GPL-3.0-or-later
// What a redraw of the window touches, decided apart from SDL so that it is tested without a
// window: which blocks of the display changed since the window last showed them (their pixels,
// or the colours of the palette entries they show), which display row or column each output
// row or column shows, and the rectangles sent to the window system.
#pragma once

#include <cstdint>

// A display row is watched in blocks of 8 columns: a walking visitor redraws the blocks it
// crosses, not the whole width of the window.
constexpr int BLOCK_COLUMNS = 8;
constexpr int ROW_BLOCKS = 320 / BLOCK_COLUMNS;
// Changed blocks are gathered into rectangles within bands of this many display rows.
constexpr int BAND_ROWS = 8;
constexpr int MAX_UPDATE_RECTS = 64;
// Two changed runs of a band closer than this many output pixels of unchanged picture between
// them go as one rectangle: sending them costs the window system less than one more request.
constexpr int64_t MERGE_OUTPUT_PIXELS = 4096;

// Bit b: columns 8b to 8b + 7 of a display row.
using RowBlocks = uint64_t;

// A rectangle of the display, in its pixels.
struct DisplayRect {
    int x, y, w, h;
};

// Compares the 200 rows of display with shown: marks each block that differs in changed and
// copies the display into shown.
void take_changed_blocks(uint8_t* shown, const uint8_t* display, RowBlocks* changed);
// After a palette step: marks in changed (leaving marks already there) each block of display
// that shows a palette entry whose colour differs between the DACs shown and now, so that a
// step of a fade redraws the parts of the picture it recolours and nothing else; recoloured[i]
// (256 entries) tells whether entry i's colour differs. Returns whether any entry differs.
bool mark_recoloured_blocks(const uint8_t* shownDac, const uint8_t* dac, const uint8_t* display,
                            RowBlocks* changed, uint8_t* recoloured);
// Narrows the display columns from *from to *to - 1 of a display row (its pixels row), a run
// of its changed blocks, to those from its first to its last changed pixel: a pixel of a
// block in drawn (whose pixels changed) or one that shows an entry recoloured marks.
void trim_run(const uint8_t* row, RowBlocks drawn, const uint8_t* recoloured, int* from, int* to);
// The source pixel under the centre of output pixel i of outLength stretched over srcLength,
// as a GPU's nearest-pixel sampling picks it (never a tie: (2i + 1) * srcLength is never a
// multiple of 2 * outLength at the window's scales).
uint16_t source_index(int i, int outLength, int srcLength);
// From source[i] (the source pixel each of outLength output pixels shows, never decreasing):
// first[s] is the first output pixel that shows source pixel s or a later one, for s from 0
// to srcLength (first[srcLength] is outLength). Source pixel s shows in first[s] to
// first[s + 1] - 1.
void first_outputs(const uint16_t* source, int outLength, int srcLength, uint16_t* first);
// The runs of set bits of blocks, as [from, to) block numbers, two runs joining where at most
// joinGap unset blocks lie between them. Returns how many.
int block_runs(RowBlocks blocks, int joinGap, int* from, int* to);
// The rectangles of the display to redraw for the changed blocks, the picture being outW x
// outH output pixels: in each band the runs of changed blocks, a run joining the one before
// where less than MERGE_OUTPUT_PIXELS of output lie between them, each trimmed to the rows
// where its blocks changed, and a rectangle joining the one above it where both have the same
// columns and meet. Never more than MAX_UPDATE_RECTS (runs join more readily until they fit).
// Returns how many it wrote.
int changed_rects(const RowBlocks* changed, int outW, int outH, DisplayRect* rects);
