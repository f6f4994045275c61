// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's system side: start-up, the locale and signals, and the end of the
// program. Where the files are: files.cpp.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

#include "backend.h"

volatile std::sig_atomic_t terminateRequested = 0;

namespace {

void on_end_signal(int) {
    terminateRequested = 1;
}

// The window title is UTF-8, and X11 passes it on to the window manager only when the locale
// can hold it: the user's locale, or, in the bare C locale, its UTF-8 twin.
void set_locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (!codeset || std::strcmp(codeset, "ANSI_X3.4-1968") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

} // namespace

// SIGTERM and SIGHUP (the session or the terminal ending) end the program as closing the
// window does.
void check_terminate() {
    if (terminateRequested) platform_exit(0, true);
}

// --- The platform contract: start, exit -----------------------------------

void platform_start(const PlatformOptions& options) {
    backend.start = std::chrono::steady_clock::now();
    set_up_waits();
    backend.argv0 = options.program ? options.program : "";
    backend.startFullscreen = options.fullscreen;
    set_locale();
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void platform_exit(int status, bool cleanup) {
    if (!backend.windowLost) {
        shut_window();
        if (backend.sdlReady) SDL_Quit();
    }
    backend.sdlReady = false;
    if (cleanup) std::exit(status);
    std::fflush(stderr);
    _exit(status);
}
