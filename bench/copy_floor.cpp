// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a redraw that changes a whole picture: one copy of its bytes at memory speed.
// bench/window_bench.sh prints a fade's cost beside it: a fade steps the colour table every
// retrace, so each redraw changes every pixel of the picture, which the program must write
// and the X server copy once at the least.
//
//   build/bench/copy-floor W H
//
// For the picture a window or screen of W x H shows (as the window lays it out), prints
// "picture_bytes N" (its pixels, four bytes each) and "copy_us US": the median time of one
// copy of those bytes from one buffer to another, over
// some hundreds of them. The copies go round buffers of 64 MiB and more in all, larger than a
// processor's caches, as a redraw's pixels reach the X server's frame buffer from memory; every
// buffer is written once first, so no page is faulted in during the copies.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/shared/layout.h"

int main(int argc, char** argv) {
    int w = argc == 3 ? std::atoi(argv[1]) : 0, h = argc == 3 ? std::atoi(argv[2]) : 0;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        std::fprintf(stderr, "usage: copy-floor W H\n");
        return 2;
    }
    PictureRect picture = picture_rect(w, h);
    auto size = static_cast<size_t>(std::max(picture.w, 1)) *
                static_cast<size_t>(std::max(picture.h, 1)) * 4;
    size_t count = std::max<size_t>(2, ((64u << 20) + size - 1) / size);
    std::vector<std::vector<unsigned char>> from(count, std::vector<unsigned char>(size, 1));
    std::vector<std::vector<unsigned char>> to(count, std::vector<unsigned char>(size, 2));
    // As many copies as take some 0.2 s, between 20 and 1000.
    using Clock = std::chrono::steady_clock;
    std::vector<double> took;
    auto end = Clock::now() + std::chrono::milliseconds(200);
    while (took.size() < 1000 && (took.size() < 20 || Clock::now() < end)) {
        size_t k = took.size() % count;
        auto a = Clock::now();
        std::memcpy(to[k].data(), from[k].data(), size);
        auto b = Clock::now();
        from[k][took.size() % size] = to[k][(took.size() * 7) % size]; // the copy is used
        took.push_back(std::chrono::duration<double, std::micro>(b - a).count());
    }
    std::nth_element(took.begin(), took.begin() + static_cast<long>(took.size() / 2), took.end());
    std::printf("picture_bytes %zu\ncopy_us %.3f\n", size, took[took.size() / 2]);
    return 0;
}
