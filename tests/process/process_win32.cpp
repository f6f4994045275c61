// SPDX-License-Identifier: GPL-3.0-or-later
// Starting programs on Windows: CreateProcessW with one command line quoted as the C run-time
// splits it, and the output files as the child's standard handles.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/utf16.h"
#include "tests/process/process.h"

namespace {

// Starts a child process from an argument list and later collects its exit status. start_process
// returns the child's process handle as a Process, or NO_PROCESS on failure, which wait_process
// turns into -1. wait_process closes the handle, so a Process can be waited for only once.
std::wstring wide(const std::string& utf8) {
    return utf8_to_utf16<std::wstring>(utf8);
}

// One argument as the C run-time reads it back: in quotes, with the backslashes before a quote
// doubled.
void append_quoted(std::wstring& line, const std::wstring& arg) {
    line += L'"';
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // One backslash before a quote becomes 2 * 1 + 1 = 3, the last escaping the quote; before
        // other characters the count stays.
        line.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        line += c;
    }
    // Trailing backslashes meet the closing quote; undoubled, an odd number would escape it and
    // run into the next argument.
    line.append(slashes * 2, L'\\');
    line += L'"';
}

HANDLE output_file(const std::string& path, SECURITY_ATTRIBUTES* inherit) {
    return CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

Process start_process(const std::vector<std::string>& argv, const std::string& outFile,
                      const std::string& errFile) {
    std::wstring line;
    for (const std::string& a : argv) {
        if (!line.empty()) line += L' ';
        append_quoted(line, wide(a));
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = output_file(outFile, &inherit);
    HANDLE err = output_file(errFile, &inherit);
    Process started = NO_PROCESS;
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        start.hStdOutput = out;
        start.hStdError = err;
        PROCESS_INFORMATION child{};
        // Under Wine on a loaded machine a start now and then fails with an internal error
        // (1359) that the next attempt does not meet: that one is tried again, a few times.
        bool made = false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            made = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &start, &child) != 0;
            if (made || GetLastError() != ERROR_INTERNAL_ERROR) break;
            Sleep(100);
        }
        if (made) {
            CloseHandle(child.hThread);
            started = reinterpret_cast<Process>(child.hProcess);
        } else {
            std::fprintf(stderr, "start_process: %s did not start (CreateProcessW: error %lu)\n",
                         argv[0].c_str(), GetLastError());
        }
    } else {
        std::fprintf(stderr, "start_process: no output files %s, %s (error %lu)\n", outFile.c_str(),
                     errFile.c_str(), GetLastError());
    }
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    return started;
}

int wait_process(Process process, int boundSeconds) {
    if (process == NO_PROCESS) return -1;
    auto child = reinterpret_cast<HANDLE>(process);
    DWORD code = 0;
    // 300 gives 300000 ms; zero or less waits without limit.
    DWORD bound = boundSeconds > 0 ? static_cast<DWORD>(boundSeconds) * 1000 : INFINITE;
    int status;
    if (WaitForSingleObject(child, bound) == WAIT_TIMEOUT) {
        TerminateProcess(child, 137);
        // TerminateProcess returns before the process is gone, so wait again.
        WaitForSingleObject(child, INFINITE);
        status = STILL_RUNNING;
    } else {
        // Codes above INT_MAX turn negative: 0xC0000005 becomes -1073741819.
        status = GetExitCodeProcess(child, &code) ? static_cast<int>(code) : -1;
    }
    CloseHandle(child);
    return status;
}

const char* null_device() {
    return "NUL";
}

// False tells the caller to leave out its FIFO case.
bool make_fifo(const std::string&) {
    return false;
}
