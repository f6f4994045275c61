// SPDX-License-Identifier: GPL-3.0-or-later
// What a redraw of the window surface touches, decided apart from SDL so that it is tested
// without a window: which display rows changed since the window last showed them (their
// pixels, or the colours of the palette entries they show), which display row or column each
// output row or column shows, and the rectangles of output rows sent to the window system.
#pragma once

#include <cstdint>

// Changed output rows closer than this are sent to the window system as one rectangle.
constexpr int ROW_GAP_TO_MERGE = 8;
constexpr int MAX_UPDATE_RECTS = 16;

// Output rows y to y + h - 1.
struct RowSpan {
    int y, h;
};

// Compares the 200 rows of display with shown: marks each row that differs in rowChanged and
// copies it into shown.
void take_changed_rows(uint8_t* shown, const uint8_t* display, bool* rowChanged);
// After a palette step: marks in rowChanged (leaving marks already there) each row of display
// that shows a palette entry whose colour differs between the DACs shown and now, so that a
// step of a fade redraws the rows of the picture it recolours and nothing else. Returns
// whether any entry differs.
bool mark_recoloured_rows(const uint8_t* shownDac, const uint8_t* dac, const uint8_t* display,
                          bool* rowChanged);
// The source pixel under the centre of output pixel i of outLength stretched over srcLength,
// as a GPU's nearest-pixel sampling picks it (never a tie: (2i + 1) * srcLength is never a
// multiple of 2 * outLength at the window's scales).
uint16_t source_index(int i, int outLength, int srcLength);
// The spans of output rows to send after the output rows 0 to rows - 1 of a picture whose top
// is at pictureY were redrawn where their display row (sourceRow[y]) changed: a row close to
// the last span joins it, and every row joins the last once there are MAX_UPDATE_RECTS.
// Returns how many spans it wrote (at most MAX_UPDATE_RECTS).
int changed_spans(const uint16_t* sourceRow, int rows, int pictureY, const bool* rowChanged,
                  RowSpan* spans);
