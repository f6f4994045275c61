// SPDX-License-Identifier: GPL-3.0-or-later
// Where the Windows program's text output goes (--help, --version, a message that ends it).
// ktotam.exe is a GUI program: the system gives it no console of its own. What it was given
// (a file or a pipe, as from "ktotam.exe --help > help.txt", or Wine's own output from a
// shell) takes the text as it is, in UTF-8; otherwise the console of the command line that
// started it; started from the desktop with neither, the text is kept and shown in a box when
// the program ends (a dialog in a font of fixed width, which fits the screen). A console shows
// bytes in its own code page, never UTF-8 as such: text for a console reaches it in UTF-16
// (WriteConsoleW).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backend.h"
#include "console.h"
#include "platform/utf16.h"

namespace {

constexpr const wchar_t* BOX_TITLE = L"Кто там?";

// A stream's text kept in a temporary file of its own, removed by the system when the program
// ends however it ends.
struct Kept {
    HANDLE file = INVALID_HANDLE_VALUE;
};

Kept keptOut, keptErr;

// The text bound for a console: the streams write into a pipe, and a thread of its own reads
// it, turns whole characters from UTF-8 into UTF-16 and writes them to the console.
struct Relay {
    HANDLE console = INVALID_HANDLE_VALUE;
    HANDLE from = INVALID_HANDLE_VALUE; // the pipe's reading end
    HANDLE to = INVALID_HANDLE_VALUE;   // its writing end, which the streams get copies of
    HANDLE thread = nullptr;
    bool out = false, err = false; // which streams write into it
};

Relay relay;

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

bool is_console(HANDLE h) {
    DWORD mode;
    return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// How many bytes at the start of the text are whole UTF-8 characters: a character whose
// bytes the pipe has not all given yet waits for the rest.
size_t whole_characters(const std::string& text) {
    size_t n = text.size();
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
        auto c = static_cast<unsigned char>(text[n - back]);
        if ((c & 0xC0) == 0x80) continue; // a continuation byte: look further back
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? n - back : n;
    }
    return n;
}

void write_console(const std::string& utf8) {
    std::wstring text = utf8_to_utf16<std::wstring>(utf8);
    for (size_t at = 0; at < text.size();) {
        DWORD done = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(text.size() - at, 8192));
        if (!WriteConsoleW(relay.console, text.data() + at, want, &done, nullptr) || done == 0)
            return;
        at += done;
    }
}

DWORD WINAPI relay_text(void*) {
    std::string pending;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(relay.from, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        pending.append(chunk, got);
        size_t whole = whole_characters(pending);
        write_console(pending.substr(0, whole));
        pending.erase(0, whole);
    }
    write_console(pending); // a character cut short shows as U+FFFD
    return 0;
}

// Points the stream at the relay to the console, started on first use. The relay writes to a
// handle of its own: the stream's old one goes when the stream is pointed elsewhere.
void to_console(std::FILE* stream, HANDLE console) {
    if (relay.console == INVALID_HANDLE_VALUE) {
        if (!DuplicateHandle(GetCurrentProcess(), console, GetCurrentProcess(), &relay.console, 0,
                             FALSE, DUPLICATE_SAME_ACCESS))
            return;
        if (!CreatePipe(&relay.from, &relay.to, nullptr, 0)) {
            CloseHandle(relay.console);
            relay = Relay{};
            return;
        }
        relay.thread = CreateThread(nullptr, 0, relay_text, nullptr, 0, nullptr);
        if (!relay.thread) {
            CloseHandle(relay.console);
            CloseHandle(relay.from);
            CloseHandle(relay.to);
            relay = Relay{};
            return;
        }
    }
    HANDLE forStream;
    if (DuplicateHandle(GetCurrentProcess(), relay.to, GetCurrentProcess(), &forStream, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) &&
        point_at(stream, forStream))
        (stream == stdout ? relay.out : relay.err) = true;
}

// Points the stream at the console the program was attached to.
void to_attached_console(std::FILE* stream) {
    static HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen != INVALID_HANDLE_VALUE) to_console(stream, screen);
}

// Lets the relay write all the streams gave it, as the program ends: the streams' copies of
// the pipe are closed, so that the thread reads to the end.
void finish_relay() {
    if (!relay.thread) return;
    std::fflush(stdout);
    std::fflush(stderr);
    if (relay.out) _close(1);
    if (relay.err) _close(2);
    CloseHandle(relay.to);
    WaitForSingleObject(relay.thread, 5000);
    CloseHandle(relay.thread);
    relay.thread = nullptr;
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

// The kept text as the box shows it: lines ended as the system's text field takes them, no
// blank end.
std::wstring for_the_box(const std::string& text) {
    std::wstring in = utf8_to_utf16<std::wstring>(text), out;
    for (wchar_t c : in) {
        if (c == L'\r') continue;
        if (c == L'\n') out += L'\r';
        out += c;
    }
    while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r')) out.pop_back();
    return out;
}

// The id of the box's text field.
constexpr WORD BOX_TEXT_ID = 100;

int scaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), 96);
}

// Lays the box out for its text: the field as large as the text in a font of fixed width (the
// help's columns line up), up to the monitor's work area less the frame, the button and the
// margins (the rest of the text scrolls), the box centred in the work area.
void lay_out_box(HWND box, const std::wstring& text) {
    UINT dpi = dpi_of(box);
    static HFONT font =
        CreateFontW(-MulDiv(9, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                    FIXED_PITCH | FF_MODERN, L"Consolas");
    HWND field = GetDlgItem(box, BOX_TEXT_ID);
    HWND button = GetDlgItem(box, IDOK);
    SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowTextW(field, text.c_str());

    HDC dc = GetDC(field);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    int widest = 0, lines = 0;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find(L"\r\n", at);
        if (end == std::wstring::npos) end = text.size();
        SIZE size{};
        GetTextExtentPoint32W(dc, text.data() + at, static_cast<int>(end - at), &size);
        widest = std::max<int>(widest, size.cx);
        ++lines;
        at = end + 2;
    }
    SelectObject(dc, old);
    ReleaseDC(field, dc);

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)));
    int frameW = frame.right - frame.left, frameH = frame.bottom - frame.top;
    int margin = scaled(10, dpi), buttonW = scaled(88, dpi), buttonH = scaled(26, dpi);
    // The field's own border and inner margins, and room for its scroll bar.
    int pad = scaled(8, dpi) + GetSystemMetrics(SM_CXVSCROLL);
    int fieldW =
        std::min(widest + pad, static_cast<int>(work.right - work.left) - frameW - 2 * margin);
    int fieldH = std::min(lines * static_cast<int>(metrics.tmHeight) + scaled(8, dpi),
                          static_cast<int>(work.bottom - work.top) - frameH - 3 * margin - buttonH);
    int insideW = fieldW + 2 * margin, insideH = fieldH + 3 * margin + buttonH;
    int w = insideW + frameW, h = insideH + frameH;
    MoveWindow(box, work.left + std::max(0L, (work.right - work.left - w) / 2),
               work.top + std::max(0L, (work.bottom - work.top - h) / 2), w, h, FALSE);
    MoveWindow(field, margin, margin, fieldW, fieldH, FALSE);
    MoveWindow(button, insideW - margin - buttonW, 2 * margin + fieldH, buttonW, buttonH, FALSE);
    SendMessageW(button, WM_SETFONT, SendMessageW(box, WM_GETFONT, 0, 0), FALSE);
    SetFocus(button);
}

INT_PTR CALLBACK box_proc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        lay_out_box(box, *reinterpret_cast<const std::wstring*>(lParam));
        return FALSE; // the focus is set
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(box, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// The box: a dialog of the system's own class, as a message box is, made from a template in
// memory (no resources needed): a read-only text field and an OK button, placed when it opens.
void show_box(const std::wstring& text, bool error) {
    std::vector<WORD> t;
    auto put32 = [&](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    auto put_text = [&](const wchar_t* s) {
        for (; *s; ++s) t.push_back(static_cast<WORD>(*s));
        t.push_back(0);
    };
    auto align = [&] {
        if (t.size() % 2) t.push_back(0);
    };
    put32(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND | DS_SETFONT);
    put32(0);
    t.insert(t.end(), {2, 0, 0, 200, 100, 0, 0}); // items, place, size, no menu, its own class
    put_text(BOX_TITLE);
    t.push_back(9); // the button's font: the system's message font at 9 points
    put_text(L"Segoe UI");
    align();
    put32(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY);
    put32(0);
    t.insert(t.end(), {0, 0, 10, 10, BOX_TEXT_ID, 0xFFFF, 0x0081, 0, 0}); // an edit field
    align();
    put32(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    put32(0);
    t.insert(t.end(), {0, 0, 10, 10, IDOK, 0xFFFF, 0x0080}); // a button
    put_text(L"OK");
    t.push_back(0);
    if (error) MessageBeep(MB_ICONERROR);
    if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr, box_proc,
                                reinterpret_cast<LPARAM>(&text)) == -1)
        MessageBoxW(nullptr, text.c_str(), BOX_TITLE,
                    MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

void show_kept_at_exit() {
    console_show_kept();
}

struct ConsoleStart {
    ConsoleStart() {
        // Text for a console given as a standard handle goes through the relay too.
        if (HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE); is_console(h)) to_console(stdout, h);
        if (HANDLE h = GetStdHandle(STD_ERROR_HANDLE); is_console(h)) to_console(stderr, h);
        bool out = given(STD_OUTPUT_HANDLE), err = given(STD_ERROR_HANDLE);
        if (!out || !err) {
            // Wine gives a GUI program its parent's console as it is: attached already.
            if (AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED) {
                if (!out) to_attached_console(stdout);
                if (!err) to_attached_console(stderr);
            } else {
                if (!out) keep(stdout, keptOut);
                if (!err) keep(stderr, keptErr);
            }
        }
        if (relay.thread || keptOut.file != INVALID_HANDLE_VALUE ||
            keptErr.file != INVALID_HANDLE_VALUE)
            std::atexit(show_kept_at_exit);
    }
} consoleStart;

} // namespace

void console_show_kept() {
    finish_relay();
    static bool shown = false;
    if (shown) return;
    shown = true;
    std::fflush(stdout);
    std::fflush(stderr);
    std::string out = read_kept(keptOut), err = read_kept(keptErr);
    std::wstring text = for_the_box(out + err);
    if (text.empty()) return;
    show_box(text, !err.empty());
}
