// SPDX-License-Identifier: GPL-3.0-or-later
// Where the 320x200 picture lies in a window: with the shape a VGA monitor gave it (4:3, as
// 320x240), at the largest whole multiple that fits, centred; the rest is the border. The
// window backends show it so, and the tools that read their screenshots find it so.
#pragma once

#include "platform/platform.h"

// The height 320 pixels of the picture have at 4:3.
constexpr int PICTURE_ASPECT_HEIGHT = 240;

struct PictureRect {
    int x, y, w, h;
};

// The picture's place in an output of w x h pixels; an output smaller than 320x240 gets the
// largest 4:3 area.
PictureRect picture_rect(int w, int h);
