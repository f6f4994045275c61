// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop backends' files: the search for the data files, the portable layout's rule for
// the record file, and console lines, over each system's few calls (files.h).
#include "platform/shared/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// A data file was found in the current folder: the program runs from a folder of its own.
bool dataFoundHere = false;

// The path into buf, or null when it does not fit: a path cut short names another file.
const char* copy_path(const std::string& path, char* buf, size_t size) {
    if (path.size() >= size) return nullptr;
    std::memcpy(buf, path.data(), path.size() + 1);
    return buf;
}

// The current folder ("") first, as the game always looked, then the backend's own places,
// each once: an installed program's share folder beside it is often the very folder the build
// was configured for.
std::vector<std::string> data_folders() {
    std::vector<std::string> folders{""};
    for (std::string& folder : files_program_folders())
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    return folders;
}

} // namespace

void files_forget_data_found() {
    dataFoundHere = false;
}

// --- The platform contract: files and the console ------------------------------------------

const char* platform_data_path(const char* name, char* buf, size_t size) {
    for (const std::string& folder : data_folders()) {
        std::string path = folder.empty() ? std::string(name) : folder + files_separator() + name;
        if (path.size() < size && files_is_file(path)) {
            if (folder.empty()) dataFoundHere = true;
            return copy_path(path, buf, size);
        }
    }
    // The name alone, where nothing was found: opening it fails, and the places are reported.
    return copy_path(name, buf, size) ? buf : copy_path("", buf, size);
}

const char* platform_data_place(int index, char* buf, size_t size) {
    std::vector<std::string> folders = data_folders();
    if (index < 0 || static_cast<size_t>(index) >= folders.size()) return nullptr;
    const std::string& folder =
        index == 0 ? files_current_folder() : folders[static_cast<size_t>(index)];
    if (copy_path(folder, buf, size)) return buf;
    // Only for messages: a folder too long for the buffer is shown by its end.
    std::string shown = "..." + folder.substr(folder.size() - (size > 4 ? size - 4 : 0));
    return copy_path(shown, buf, size) ? buf : copy_path("", buf, size);
}

// The portable layout needs a current folder the record file can be written in; a folder of
// the game's that the player cannot write in (a read-only medium, a system folder) would show
// a new record and never keep it.
const char* platform_record_path(const char* name, char* buf, size_t size) {
    bool portable = dataFoundHere || files_is_file(name);
    std::string home = files_player_folder();
    if ((portable && files_current_folder_writable()) || home.empty())
        return copy_path(name, buf, size);
    std::string folder = home + files_separator() + "ktotam";
    std::string path = folder + files_separator() + name;
    // The system takes no longer path either; a cut one would name another file.
    if (path.size() < files_path_limit() && copy_path(path, buf, size)) return buf;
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

void platform_console_line(const char* utf8, bool to_stderr) {
    std::FILE* out = to_stderr ? stderr : stdout;
    std::fputs(utf8, out);
    std::fputc('\n', out);
    std::fflush(out);
}
