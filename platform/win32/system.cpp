// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows backend: the game in a window of its own, drawn with GDI from a 256-colour DIB
// (video.cpp), its keys from the window's messages through the shared keyboard table
// (input.cpp), its clock from the performance counter and its waits on a waitable timer that
// also wakes for messages (timer.cpp), the files' places (files.cpp) and its text output
// (console.cpp). Here: its start and its end.
#include <cstdio>
#include <cstdlib>

#include "backend.h"
#include "console.h"

Backend backend;

// --- The platform contract: start, exit ----------------------------------------------------

void platform_start(const PlatformOptions& options) {
    backend.startFullscreen = options.fullscreen;
    start_timer();
    start_video();
}

void platform_exit(int status, bool cleanup) {
    close_window();
    if (cleanup) std::exit(status); // the kept text is shown at exit
    std::fflush(stderr);
    console_show_kept();
    _exit(status);
}
