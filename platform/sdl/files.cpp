// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's files: where the data files are looked for, and where the record file
// is kept.
//
// A game unpacked into a folder of its own and started there keeps everything in that folder,
// as it did on DOS (the portable layout). Installed on a desktop and started from a menu, the
// current directory is the home folder or anything else, so the record file goes to the
// player's data folder instead.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "backend.h"
#include "platform/platform.h"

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

bool is_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The path into buf, or null when it does not fit: a path cut short names another file.
const char* copy_path(const std::string& path, char* buf, size_t size) {
    if (path.size() >= size) return nullptr;
    std::memcpy(buf, path.data(), path.size() + 1);
    return buf;
}

// The folders the data files are looked for in, after the current directory (""): beside the
// program, in data/ beside it (a build tree), the share folder of an installed tree wherever
// it was moved as a whole (bin/ with share/ktotam/, or games/ with share/games/ktotam/ as
// Debian lays out games), and the data folder the build was configured for.
std::vector<std::string> data_folders() {
    std::vector<std::string> folders{""};
    std::string dir = executable_dir();
    if (!dir.empty()) {
        for (const char* sub : {"", "/data", "/../share/ktotam", "/../share/games/ktotam"})
            folders.push_back(std::filesystem::path(dir + sub).lexically_normal().string());
    }
    folders.emplace_back(KTOTAM_INSTALL_DATA_DIR);
    return folders;
}

std::string current_dir() {
    std::error_code error;
    std::string cwd = std::filesystem::current_path(error).string();
    return error ? "." : cwd;
}

// The player's data folder ($XDG_DATA_HOME, by default ~/.local/share), or "" when the
// environment names none; a relative $XDG_DATA_HOME is not one.
std::string data_home() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    return "";
}

} // namespace

// --- The platform contract: files ---------------------------------------------------------

const char* platform_data_path(const char* name, char* buf, size_t size) {
    for (const std::string& folder : data_folders()) {
        std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
        if (path.size() < size && is_file(path)) {
            if (folder.empty()) backend.dataFoundHere = true;
            return copy_path(path, buf, size);
        }
    }
    // The name alone, where nothing was found: opening it fails, and the places are reported.
    return copy_path(name, buf, size) ? buf : copy_path("", buf, size);
}

const char* platform_data_place(int index, char* buf, size_t size) {
    std::vector<std::string> folders = data_folders();
    if (index < 0 || static_cast<size_t>(index) >= folders.size()) return nullptr;
    const std::string& folder = index == 0 ? current_dir() : folders[static_cast<size_t>(index)];
    if (copy_path(folder, buf, size)) return buf;
    // Only for messages: a folder too long for the buffer is shown by its end.
    std::string shown = "..." + folder.substr(folder.size() - (size > 4 ? size - 4 : 0));
    return copy_path(shown, buf, size) ? buf : copy_path("", buf, size);
}

// The portable layout needs a current directory the record file can be written in; a folder
// of the game's that the player cannot write in (a read-only medium, a system folder) would
// show a new record and never keep it.
const char* platform_record_path(const char* name, char* buf, size_t size) {
    bool portable = backend.dataFoundHere || is_file(name);
    std::string home = data_home();
    if ((portable && access(".", W_OK) == 0) || home.empty()) return copy_path(name, buf, size);
    std::string folder = home + "/ktotam";
    std::string path = folder + "/" + name;
    // The system takes no longer path either; a cut one would name another file.
    if (path.size() < PATH_MAX && copy_path(path, buf, size)) return buf;
    // Said once for a folder, though the path is asked for at each visit of the results.
    static std::string said;
    if (said != folder) {
        std::string line = "ktotam: the data folder " + folder +
                           " is too long a path for the record file; records are not kept";
        platform_console_line(line.c_str(), true);
        said = folder;
    }
    return nullptr;
}
