// SPDX-License-Identifier: GPL-3.0-or-later
// Where the 320x200 picture goes in an output of w x h pixels, for every backend that scales
// it and for the tools that read a screenshot of it. A VGA monitor showed the picture with the
// shape of 4:3, its pixels 1.2 times as tall as wide. Scaling the columns by one whole number
// and the rows by another keeps every row as tall as every other (the strokes of the 8x8 text
// one weight), at a shape a few percent off 4:3; where no such pair fits, the picture is 4:3
// and its rows as even as they can be.
#pragma once

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// How far a pair of whole-number scales (columns x rows) may be from 4:3, in percent.
constexpr int PICTURE_ASPECT_TOLERANCE = 5;

// The largest pair of whole-number scales within the tolerance of 4:3 that fits in w x h (the
// one nearer 4:3 of two as large), centred; where none fits, the largest whole multiple of
// 320x240 that fits, centred, and in an output smaller than that the largest 4:3 area.
PictureRect picture_rect(int w, int h);

// How far a picture of w x h is from 4:3, in percent of 4:3's width for its height (positive
// when wider).
double picture_aspect_error(int w, int h);
