// SPDX-License-Identifier: GPL-3.0-or-later
// Where the Windows program's text goes: into the file it was given, into the console of the
// command line that started it, and, started as from the desktop with neither, into a message
// box shown as it ends. The program is started as Windows starts it; its box is found among
// the windows of its process, read and answered as a player would. The boxes need a display:
// the test runs in an X session of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf16.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

namespace {

std::wstring wide(const std::string& utf8) {
    return utf8_to_utf16<std::wstring>(utf8);
}

// How the program is started: with a file for its output, or with no standard handles at all
// (as Explorer starts a GUI program) from a process that has a console or none.
enum class Start { IntoFile, NoHandles };

struct Child {
    HANDLE process = nullptr;
    DWORD id = 0;
};

Child start(const std::wstring& arguments, Start how, const fs::path& output = {}) {
    std::wstring line = L"\"" + wide(KTOTAM_PROGRAM) + L"\" " + arguments;
    STARTUPINFOW info{};
    info.cb = sizeof info;
    info.dwFlags = STARTF_USESTDHANDLES; // null handles where none are given
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = INVALID_HANDLE_VALUE;
    if (how == Start::IntoFile) {
        file = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        info.hStdOutput = info.hStdError = file;
    }
    PROCESS_INFORMATION child{};
    BOOL made = CreateProcessW(nullptr, line.data(), nullptr, nullptr, how == Start::IntoFile,
                               DETACHED_PROCESS, nullptr, nullptr, &info, &child);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!made) return {};
    CloseHandle(child.hThread);
    return {child.hProcess, child.dwProcessId};
}

// The exit status, or -1 when the program still runs after the seconds (it is ended then).
int finish(Child child, int seconds) {
    int status = -1;
    if (WaitForSingleObject(child.process, static_cast<DWORD>(seconds) * 1000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(child.process, &code);
        status = static_cast<int>(code);
    } else {
        TerminateProcess(child.process, 99);
        WaitForSingleObject(child.process, INFINITE);
    }
    CloseHandle(child.process);
    return status;
}

// A message box of the process: a dialog of the system's class, with its title and its text.
struct Box {
    HWND window = nullptr;
    std::string title, text;
};

std::string text_of(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return utf16_to_utf8(text);
}

Box box_of(DWORD process) {
    struct Search {
        DWORD process;
        HWND found;
    } search{process, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t cls[16] = {};
            GetClassNameW(window, cls, 16);
            if (owner != s->process || std::wstring(cls) != L"#32770" || !IsWindowVisible(window))
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    Box box;
    if (!search.found) return box;
    box.window = search.found;
    box.title = text_of(search.found);
    // The box's text is its static control of id 0xFFFF.
    if (HWND text = GetDlgItem(search.found, 0xFFFF)) box.text = text_of(text);
    return box;
}

// Waits for the process's box, at most the seconds; a box with no window where none came.
Box wait_for_box(DWORD process, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        Box box = box_of(process);
        if (box.window && !box.text.empty()) return box;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string without_returns(std::string text) {
    std::erase(text, '\r');
    return text;
}

class WindowsConsole : public ::testing::Test {
  protected:
    fs::path root;
    void SetUp() override {
        // The program is started as from the desktop: no console of this process to attach to.
        FreeConsole();
        root = make_scratch_dir("ktotam-console");
        SetEnvironmentVariableW(L"APPDATA", (root / "Roaming").c_str());
        SetCurrentDirectoryW(root.c_str());
    }
    void TearDown() override {
        SetCurrentDirectoryW(fs::temp_directory_path().c_str());
        fs::remove_all(root);
    }
};

} // namespace

// A file given for the output takes the text, as from "ktotam.exe --help > help.txt", and no
// box comes.
TEST_F(WindowsConsole, TheGivenFileTakesTheText) {
    const struct {
        const wchar_t* arguments;
        int status;
        const char* starts;
    } cases[] = {
        {L"--version", 0, "ktotam "},
        {L"--help", 0, "Usage: ktotam"},
        {L"--bogus", 2, "ktotam: unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(std::wstring(c.arguments)));
        fs::path output = root / "output.txt";
        Child child = start(c.arguments, Start::IntoFile, output);
        ASSERT_NE(child.process, nullptr);
        DWORD id = child.id;
        EXPECT_EQ(finish(child, 30), c.status);
        EXPECT_EQ(read(output).rfind(c.starts, 0), 0u) << read(output);
        EXPECT_EQ(box_of(id).window, nullptr);
    }
}

// Started with nowhere to write, the program shows its text in a box titled with the game's
// name, and ends when the box is answered, with its own status.
TEST_F(WindowsConsole, WithNowhereToWriteTheTextIsShownInABox) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the boxes";
    const struct {
        const wchar_t* arguments;
        int status;
        std::vector<std::string> lines; // lines of the text, in their order
    } cases[] = {
        {L"--version", 0, {"ktotam "}},
        {L"--help",
         0,
         {"Usage: ktotam [--fullscreen] [--practice]", "«Кто там?» is a typing-practice game.",
          "  The record table is kept in:\n    " + utf16_to_utf8((root / "Roaming").wstring()) +
              "\\ktotam\\ZARN1-R.REC\n",
          "  The practice journal, beside it:\n    " + utf16_to_utf8((root / "Roaming").wstring()) +
              "\\ktotam\\ktotam-journal.jsonl\n",
          "there; otherwise %APPDATA%\\ktotam\\)\n", "Exit status: 0 when the game ends"}},
        {L"--report", 2, {"ktotam: no file for '--report'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(std::wstring(c.arguments)));
        Child child = start(c.arguments, Start::NoHandles);
        ASSERT_NE(child.process, nullptr);
        Box box = wait_for_box(child.id, 30);
        ASSERT_NE(box.window, nullptr) << "no box came";
        EXPECT_EQ(box.title, "Кто там?");
        std::string text = without_returns(box.text) + "\n";
        size_t at = 0;
        for (const std::string& line : c.lines) {
            size_t found = text.find(line, at);
            EXPECT_NE(found, std::string::npos) << "missing: " << line << "\nin:\n" << text;
            if (found != std::string::npos) at = found + line.size();
        }
        EXPECT_EQ(WaitForSingleObject(child.process, 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << "the program waits for the box to be answered";
        PostMessageW(box.window, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(finish(child, 30), c.status);
    }
}
