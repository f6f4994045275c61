// SPDX-License-Identifier: GPL-3.0-or-later
// Where the 320x200 picture lies in a window: near the shape a VGA monitor gave it (4:3, as
// 320x240, its pixels 1.2 times as tall as wide), centred; the rest is the border. Scaling the
// columns by one whole number and the rows by another keeps every row as tall as every other
// (the strokes of the 8x8 text one weight), at a shape a few percent off 4:3; where no such pair
// fits, the picture is 4:3 and its rows as even as they can be. The window backends and the page
// show it so, and the tools that read their screenshots find it so.
#pragma once

#include "platform/platform.h"

// The height 320 pixels of the picture have at 4:3.
constexpr int PICTURE_ASPECT_HEIGHT = 240;
// How far a pair of whole-number scales (columns x rows) may be from 4:3, in percent.
constexpr int PICTURE_ASPECT_TOLERANCE = 5;

struct PictureRect {
    int x, y, w, h;
};

// The picture's place in an output of w x h pixels: the largest pair of whole-number scales
// within the tolerance of 4:3 that fits (of two as large, the one nearer 4:3); where none fits,
// the largest whole multiple of 320x240; an output smaller than 320x240 gets the largest 4:3
// area.
//
// With stripRows below the picture (the helpers' strip, scaled as the picture's rows are), the
// picture and the strip together must fit: where no pair within the tolerance does, both go at
// the largest whole-number scale, the same for columns and rows, so that every row of the 8x8
// text is as tall as every other and nothing of either is cut.
PictureRect picture_rect(int w, int h, int stripRows = 0);

// How far a picture of w x h is from 4:3, in percent of 4:3's width for its height (positive
// when wider).
double picture_aspect_error(int w, int h);

// The largest scale of the first window, 320x240 times it, by which the picture shows as 4:3.
constexpr int FIRST_WINDOW_MAX_SCALE = 3;

// The first window's whole-number scale (1 to FIRST_WINDOW_MAX_SCALE): the largest whose window,
// in a window manager's frame, fits a work area of w x h pixels. Where the system gives only the
// screen's size (workAreaKnown false), room for a panel is left too.
int first_window_scale(int w, int h, bool workAreaKnown);

// The first window's inside where the system tells the DPI and the frame (Windows): at 96 DPI
// FIRST_WINDOW_MAX_SCALE times 320x240, as on Linux, and as much larger as the screen's DPI
// is, in whole multiples of 320x240 so that every pixel is sharp, no larger than the room
// given (the work area less the window's frame); 320x240 where not even that fits. A DPI of 0
// (not known) is taken as 96.
struct WindowSize {
    int w, h;
};
WindowSize first_window_size(int dpi, int roomW, int roomH);
