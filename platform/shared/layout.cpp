// SPDX-License-Identifier: GPL-3.0-or-later
// The picture's place in a window: whole-number scales for columns and rows near 4:3.
#include "platform/shared/layout.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Whether columns scaled by sx and rows by sy show 320x200 within the tolerance of 4:3:
// |320 sx / (200 sy) - 4/3| <= tolerance * 4/3, that is |6 sx - 5 sy| * 100 <= 5 sy * tolerance.
bool near_four_to_three(int sx, int sy) {
    return std::abs(6 * sx - 5 * sy) * 100 <= 5 * sy * PICTURE_ASPECT_TOLERANCE;
}

} // namespace

WindowSize first_window_size(int dpi, int roomW, int roomH) {
    if (dpi <= 0) dpi = 96; // a system that does not say: the usual screen
    int scale = std::min(
        {FIRST_WINDOW_MAX_SCALE * dpi / 96, roomW / PLATFORM_WIDTH, roomH / PICTURE_ASPECT_HEIGHT});
    scale = std::max(scale, 1);
    return {scale * PLATFORM_WIDTH, scale * PICTURE_ASPECT_HEIGHT};
}

PictureRect picture_rect(int w, int h, int stripRows) {
    int rows = PLATFORM_HEIGHT + stripRows;
    int bestX = 0, bestY = 0;
    for (int sy = 1; sy <= h / rows; ++sy)
        for (int sx = 1; sx <= w / PLATFORM_WIDTH; ++sx) {
            if (!near_four_to_three(sx, sy)) continue;
            long area = long{sx} * sy, bestArea = long{bestX} * bestY;
            bool nearer = std::abs(6 * sx - 5 * sy) * bestY < std::abs(6 * bestX - 5 * bestY) * sy;
            if (area > bestArea || (area == bestArea && nearer)) bestX = sx, bestY = sy;
        }
    int pw = PLATFORM_WIDTH * bestX, ph = PLATFORM_HEIGHT * bestY, fh = rows * bestY;
    if (bestX == 0 && stripRows > 0) {
        int scale = std::min(w / PLATFORM_WIDTH, h / rows);
        pw = PLATFORM_WIDTH * scale;
        ph = PLATFORM_HEIGHT * scale;
        fh = rows * scale;
        if (scale < 1) {
            pw = std::min(w, h * PLATFORM_WIDTH / rows);
            fh = pw * rows / PLATFORM_WIDTH;
            ph = fh * PLATFORM_HEIGHT / rows;
        }
    } else if (bestX == 0) {
        int scale = std::min(w / PLATFORM_WIDTH, h / PICTURE_ASPECT_HEIGHT);
        pw = PLATFORM_WIDTH * scale;
        ph = PICTURE_ASPECT_HEIGHT * scale;
        if (scale < 1) {
            pw = std::min(w, h * PLATFORM_WIDTH / PICTURE_ASPECT_HEIGHT);
            ph = pw * PICTURE_ASPECT_HEIGHT / PLATFORM_WIDTH;
        }
        fh = ph;
    }
    return PictureRect{(w - pw) / 2, (h - fh) / 2, pw, ph};
}

double picture_aspect_error(int w, int h) {
    return h > 0 ? (3.0 * w / (4.0 * h) - 1) * 100 : 0;
}

int first_window_scale(int w, int h, bool workAreaKnown) {
    // A frame's borders and title bar, and a panel along the top or bottom edge, as common
    // desktops draw them (a little more than most).
    constexpr int FRAME_WIDTH = 16, FRAME_HEIGHT = 40, PANEL_HEIGHT = 48;
    int roomW = w - FRAME_WIDTH;
    int roomH = h - FRAME_HEIGHT - (workAreaKnown ? 0 : PANEL_HEIGHT);
    int scale = std::min(roomW / PLATFORM_WIDTH, roomH / PICTURE_ASPECT_HEIGHT);
    return std::clamp(scale, 1, FIRST_WINDOW_MAX_SCALE);
}
