// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows backend's part of the files' rules (platform/shared/files.h): the program's
// folder, the current folder, %APPDATA%.
#include <string>
#include <vector>

#include "backend.h"
#include "platform/shared/files.h"
#include "platform/utf16.h"

// The program's folder and data\ beside it (a build tree).
std::vector<std::string> files_program_folders() {
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size()) return {};
    path.resize(n);
    size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    std::string dir = utf16_to_utf8(path.substr(0, slash));
    return {dir, dir + "\\data"};
}

bool files_is_file(const std::string& path) {
    DWORD attributes = GetFileAttributesW(utf8_to_utf16<std::wstring>(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string files_current_folder() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring cwd(n, L'\0');
    DWORD got = GetCurrentDirectoryW(n, cwd.data());
    if (got == 0 || got >= n) return ".";
    cwd.resize(got);
    return utf16_to_utf8(cwd);
}

// A folder's read-only flag says nothing of whether files can be made in it on Windows, so
// one is made and dropped.
bool files_current_folder_writable() {
    HANDLE probe = CreateFileW(L"ktotam-write-probe.tmp", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    CloseHandle(probe);
    return true;
}

// %APPDATA%, the roaming application data of the player.
std::string files_player_folder() {
    const wchar_t* appdata = _wgetenv(L"APPDATA");
    return appdata ? utf16_to_utf8(std::wstring(appdata)) : "";
}

char files_separator() {
    return '\\';
}

// Longer paths need the \\?\ form, which the record files' calls are not given.
size_t files_path_limit() {
    return MAX_PATH;
}
