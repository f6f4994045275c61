// SPDX-License-Identifier: GPL-3.0-or-later
// Where the Windows program's text output goes (--help, --version, a message that ends it).
// ktotam.exe is a GUI program: the system gives it no console of its own. What it was given
// (a file or a pipe, as from "ktotam.exe --help > help.txt", or Wine's own output from a
// shell) takes the text as it is; otherwise the console of the command line that started it;
// started from the desktop with neither, the text is kept and shown in a message box when the
// program ends.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console.h"
#include "platform/utf16.h"

namespace {

constexpr const wchar_t* BOX_TITLE = L"Кто там?";
// A box taller than the screen shows nothing of its end, nor its button.
constexpr int BOX_LINES = 60;

// A stream's text kept in a temporary file of its own, removed by the system when the program
// ends however it ends.
struct Kept {
    HANDLE file = INVALID_HANDLE_VALUE;
};

Kept keptOut, keptErr;

// Whether the process was given a standard handle of this kind that leads somewhere.
bool given(DWORD which) {
    HANDLE h = GetStdHandle(which);
    if (!h || h == INVALID_HANDLE_VALUE) return false;
    SetLastError(NO_ERROR);
    return GetFileType(h) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

// Points the standard stream at the handle, which it then owns; false where it cannot.
bool point_at(std::FILE* stream, HANDLE handle) {
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return false;
    }
    int target = stream == stdout ? 1 : 2;
    bool placed = _dup2(fd, target) == 0;
    _close(fd);
    if (!placed) return false;
#ifndef _UCRT
    // Wine's run-time leaves a standard stream it found no handle for without a descriptor,
    // and reopens no such stream: it is given the descriptor that now leads to the handle.
    if (_fileno(stream) < 0) stream->_file = target;
#endif
    return true;
}

// Points the stream at the console the program was attached to.
void to_console(std::FILE* stream) {
    HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen != INVALID_HANDLE_VALUE) point_at(stream, screen);
}

// Points the stream at a new temporary file, read back at the end.
void keep(std::FILE* stream, Kept& kept) {
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH || !GetTempFileNameW(folder, L"kt", 0, name)) return;
    HANDLE file = CreateFileW(
        name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return;
    }
    HANDLE forStream;
    if (!DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &forStream, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        CloseHandle(file);
        return;
    }
    if (!point_at(stream, forStream)) {
        CloseHandle(file);
        return;
    }
    kept.file = file;
}

std::string read_kept(const Kept& kept) {
    std::string text;
    if (kept.file == INVALID_HANDLE_VALUE) return text;
    char chunk[4096];
    OVERLAPPED at{};
    for (;;) {
        DWORD got = 0;
        at.Offset = static_cast<DWORD>(text.size());
        if (!ReadFile(kept.file, chunk, sizeof chunk, &got, &at) || got == 0) break;
        text.append(chunk, got);
    }
    return text;
}

// The kept text as the box shows it: lines without carriage returns, no blank end, and no
// more lines than fit on a screen.
std::string for_the_box(std::string text) {
    std::string out;
    int lines = 0;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n' && ++lines == BOX_LINES) {
            out += "\n…";
            break;
        }
        out += c;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

void show_kept_at_exit() {
    console_show_kept();
}

struct ConsoleStart {
    ConsoleStart() {
        bool out = given(STD_OUTPUT_HANDLE), err = given(STD_ERROR_HANDLE);
        if (out && err) return;
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            if (!out) to_console(stdout);
            if (!err) to_console(stderr);
            return;
        }
        if (!out) keep(stdout, keptOut);
        if (!err) keep(stderr, keptErr);
        if (keptOut.file != INVALID_HANDLE_VALUE || keptErr.file != INVALID_HANDLE_VALUE)
            std::atexit(show_kept_at_exit);
    }
} consoleStart;

} // namespace

void console_show_kept() {
    static bool shown = false;
    if (shown) return;
    shown = true;
    std::fflush(stdout);
    std::fflush(stderr);
    std::string out = read_kept(keptOut), err = read_kept(keptErr);
    std::string text = for_the_box(out + err);
    if (text.empty()) return;
    UINT icon = err.empty() ? MB_ICONINFORMATION : MB_ICONERROR;
    MessageBoxW(nullptr, utf8_to_utf16<std::wstring>(text).c_str(), BOX_TITLE,
                MB_OK | MB_SETFOREGROUND | icon);
}
