// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's files on POSIX systems: the places of the data files beside the
// program and in its installed tree, and the player's data folder. The rules that use them
// are every desktop backend's (platform/shared/files.cpp).
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "backend.h"
#include "platform/shared/files.h"

#ifndef KTOTAM_INSTALL_DATA_DIR
#define KTOTAM_INSTALL_DATA_DIR "/usr/local/share/games/ktotam"
#endif

namespace {

// The directory of the running program, or "" when it cannot be told.
std::string executable_dir() {
    char path[4096];
    // A name that fills the buffer may have been cut: the program's own argument then.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    std::string exe = n > 0 && static_cast<size_t>(n) < sizeof path
                          ? std::string(path, static_cast<size_t>(n))
                          : backend.argv0;
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : exe.substr(0, slash);
}

} // namespace

// Beside the program, in data/ beside it (a build tree), the share folder of an installed
// tree wherever it was moved as a whole (bin/ with share/ktotam/, or games/ with
// share/games/ktotam/ as Debian lays out games), and the data folder the build was configured
// for.
std::vector<std::string> files_program_folders() {
    std::vector<std::string> folders;
    std::string dir = executable_dir();
    if (!dir.empty()) {
        for (const char* sub : {"", "/data", "/../share/ktotam", "/../share/games/ktotam"})
            folders.push_back(std::filesystem::path(dir + sub).lexically_normal().string());
    }
    folders.emplace_back(KTOTAM_INSTALL_DATA_DIR);
    return folders;
}

bool files_is_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string files_current_folder() {
    std::error_code error;
    std::string cwd = std::filesystem::current_path(error).string();
    return error ? "." : cwd;
}

bool files_current_folder_writable() {
    return access(".", W_OK) == 0;
}

// $XDG_DATA_HOME, by default ~/.local/share; a relative $XDG_DATA_HOME is not one.
std::string files_player_folder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    return "";
}

char files_separator() {
    return '/';
}

size_t files_path_limit() {
    return PATH_MAX;
}
