// The window backend's system side: start-up and signals, console lines, and the end of the
// program. Where the files are: files.cpp.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "backend.h"

volatile std::sig_atomic_t terminateRequested = 0;

namespace {

void on_sigterm(int) {
    terminateRequested = 1;
}

} // namespace

void check_terminate() {
    if (terminateRequested) platform_exit(0, true);
}

// --- The platform contract: start, console, exit -----------------------------------

void platform_start(int argc, char** argv) {
    backend.start = std::chrono::steady_clock::now();
    backend.argv0 = argc > 0 && argv[0] ? argv[0] : "";
    struct sigaction action {};
    action.sa_handler = on_sigterm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}

void platform_console_line(const char* utf8, bool to_stderr) {
    std::FILE* out = to_stderr ? stderr : stdout;
    std::fputs(utf8, out);
    std::fputc('\n', out);
    std::fflush(out);
}

void platform_exit(int status, bool cleanup) {
    shut_window();
    if (backend.sdlReady) SDL_Quit();
    backend.sdlReady = false;
    if (cleanup) std::exit(status);
    std::fflush(stderr);
    _exit(status);
}
