// SPDX-License-Identifier: GPL-3.0-or-later
// The picture's place in a window.
#include "platform/shared/layout.h"

#include <algorithm>

// Centres the picture in a w by h window at the largest whole multiple that fits, or, where not
// even one fits, shrinks it in proportion.
PictureRect picture_rect(int w, int h) {
    int scale = std::min(w / PLATFORM_WIDTH, h / PICTURE_ASPECT_HEIGHT);
    int pw = PLATFORM_WIDTH * scale, ph = PICTURE_ASPECT_HEIGHT * scale;
    if (scale < 1) {
        pw = std::min(w, h * PLATFORM_WIDTH / PICTURE_ASPECT_HEIGHT);
        ph = pw * PICTURE_ASPECT_HEIGHT / PLATFORM_WIDTH;
    }
    return PictureRect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}
