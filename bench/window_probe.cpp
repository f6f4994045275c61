// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a windowed program for bench/window_bench.sh and watches it from outside: when its
// first window is mapped, how much processor time it and the X server have used, and how it
// ended. A player pays for both: every picture a program sends, the server converts and copies
// on the program's behalf.
//
//   window-probe [--server PID] OUT PROGRAM [ARGS...]
//
// Writes lines to the file OUT as they become known:
//   pid N                  the program started (its first line)
//   mapped_ms T            its first top-level window was mapped on $DISPLAY, T milliseconds
//                          after the program was started (fork and exec included)
//   cpu WALL_US CPU_NS SERVER_NS
//                          every 20 ms: the wall clock (microseconds since 1970, as bash's
//                          EPOCHREALTIME), the processor time of all the program's threads
//                          so far and that of all the threads of the server PID (0 without
//                          --server, or once it has gone)
//   status S               it ended with status S (128 + the signal when a signal ended it)
// No window manager may run: the window's map is seen on the root window.
#include <X11/Xlib.h>
#include <dirent.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

long long wall_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The processor time of every thread of the process, in nanoseconds (from schedstat, which
// counts to the nanosecond where /proc/PID/stat counts in clock ticks).
long long cpu_ns(pid_t pid) {
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(dir.c_str());
    if (!tasks) return -1;
    long long total = 0;
    while (dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        std::FILE* f = std::fopen((dir + "/" + e->d_name + "/schedstat").c_str(), "r");
        long long ns = 0;
        if (f && std::fscanf(f, "%lld", &ns) == 1) total += ns;
        if (f) std::fclose(f);
    }
    closedir(tasks);
    return total;
}

} // namespace

int main(int argc, char** argv) {
    pid_t server = 0;
    if (argc >= 3 && std::string(argv[1]) == "--server") {
        char* end = nullptr;
        long n = std::strtol(argv[2], &end, 10);
        if (*argv[2] == '\0' || *end != '\0' || n <= 0) {
            std::fprintf(stderr, "window-probe: --server wants a process id, not %s\n", argv[2]);
            return 2;
        }
        server = static_cast<pid_t>(n);
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: window-probe [--server PID] OUT PROGRAM [ARGS...]\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    Display* display = XOpenDisplay(nullptr);
    if (!out || !display) {
        std::fprintf(stderr, "window-probe: cannot write %s or open the display\n", argv[1]);
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    std::fprintf(out, "pid %d\n", static_cast<int>(pid));
    std::fflush(out);

    bool mapped = false;
    int status = 0;
    auto lastSample = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        while (!mapped && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                std::fprintf(out, "mapped_ms %.1f\n", ms_since(start));
                std::fflush(out);
                mapped = true;
                XSelectInput(display, DefaultRootWindow(display), NoEventMask);
            }
        }
        if (ms_since(lastSample) >= 20) {
            lastSample = std::chrono::steady_clock::now();
            long long ns = cpu_ns(pid);
            long long serverNs = server ? std::max(cpu_ns(server), 0LL) : 0;
            if (ns >= 0) std::fprintf(out, "cpu %lld %lld %lld\n", wall_us(), ns, serverNs);
            std::fflush(out);
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, mapped ? 20 : 1);
    }
    XCloseDisplay(display);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::fprintf(out, "status %d\n", code);
    std::fclose(out);
    return 0;
}
