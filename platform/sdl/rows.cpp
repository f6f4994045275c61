// SPDX-License-Identifier: GPL-3.0-or-later
// The rows a redraw of the window surface touches.
#include "rows.h"

#include <cstring>

#include "platform/platform.h"

void take_changed_rows(uint8_t* shown, const uint8_t* display, bool* rowChanged) {
    for (int r = 0; r < PLATFORM_HEIGHT; ++r) {
        size_t at = static_cast<size_t>(r) * PLATFORM_WIDTH;
        rowChanged[r] = std::memcmp(shown + at, display + at, PLATFORM_WIDTH) != 0;
        if (rowChanged[r]) std::memcpy(shown + at, display + at, PLATFORM_WIDTH);
    }
}

bool mark_recoloured_rows(const uint8_t* shownDac, const uint8_t* dac, const uint8_t* display,
                          bool* rowChanged) {
    bool recoloured[256];
    bool any = false;
    for (int i = 0; i < 256; ++i) {
        recoloured[i] = std::memcmp(shownDac + 3 * i, dac + 3 * i, 3) != 0;
        any = any || recoloured[i];
    }
    if (!any) return false;
    for (int r = 0; r < PLATFORM_HEIGHT; ++r) {
        if (rowChanged[r]) continue;
        const uint8_t* row = display + static_cast<size_t>(r) * PLATFORM_WIDTH;
        for (int x = 0; x < PLATFORM_WIDTH && !rowChanged[r]; ++x)
            rowChanged[r] = recoloured[row[x]];
    }
    return true;
}

uint16_t source_index(int i, int outLength, int srcLength) {
    return static_cast<uint16_t>((2 * i + 1) * srcLength / (2 * outLength));
}

int changed_spans(const uint16_t* sourceRow, int rows, int pictureY, const bool* rowChanged,
                  RowSpan* spans) {
    int count = 0;
    for (int y = 0; y < rows; ++y) {
        if (!rowChanged[sourceRow[y]]) continue;
        RowSpan* last = count > 0 ? &spans[count - 1] : nullptr;
        bool joins = last && (pictureY + y - (last->y + last->h) < ROW_GAP_TO_MERGE ||
                              count == MAX_UPDATE_RECTS);
        if (joins)
            last->h = pictureY + y + 1 - last->y;
        else
            spans[count++] = RowSpan{pictureY + y, 1};
    }
    return count;
}
