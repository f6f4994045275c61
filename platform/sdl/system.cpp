// The window backend's system side: start-up and signals, where the data files are, console
// lines, and the end of the program.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backend.h"

#ifndef KTOTAM_INSTALL_DATA_DIR
#define KTOTAM_INSTALL_DATA_DIR "/usr/local/share/ktotam"
#endif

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

// The directory of the running program, or "" when it cannot be told.
std::string executable_dir() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe = n > 0 ? std::string(path, static_cast<size_t>(n)) : backend.argv0;
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : exe.substr(0, slash);
}

bool is_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

const char* copy_path(const std::string& path, char* buf, size_t size) {
    if (size == 0) return buf;
    size_t n = std::min(path.size(), size - 1);
    std::memcpy(buf, path.data(), n);
    buf[n] = 0;
    return buf;
}

} // namespace

// SIGTERM and SIGHUP (the session or the terminal ending) end the program as closing the
// window does.
void check_terminate() {
    if (terminateRequested) platform_exit(0, true);
}

// --- The platform contract: start, files, console, exit -----------------------------------

void platform_start(int argc, char** argv) {
    backend.start = std::chrono::steady_clock::now();
    backend.argv0 = argc > 0 && argv[0] ? argv[0] : "";
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "--fullscreen") == 0) backend.startFullscreen = true;
    set_locale();
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

const char* platform_data_path(const char* name, char* buf, size_t size) {
    std::string dir = executable_dir();
    std::string candidates[] = {
        name,
        dir.empty() ? "" : dir + "/" + name,
        dir.empty() ? "" : dir + "/data/" + name,
        // An installed tree moved elsewhere as a whole: bin/ktotam beside share/ktotam/.
        dir.empty() ? "" : dir + "/../share/ktotam/" + name,
        std::string(KTOTAM_INSTALL_DATA_DIR) + "/" + name,
    };
    for (const std::string& path : candidates)
        if (!path.empty() && path.size() < size && is_file(path)) return copy_path(path, buf, size);
    return copy_path(name, buf, size);
}

void platform_console_line(const char* utf8, bool to_stderr) {
    std::FILE* out = to_stderr ? stderr : stdout;
    std::fputs(utf8, out);
    std::fputc('\n', out);
    std::fflush(out);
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
