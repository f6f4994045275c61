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
#include "process_window.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

namespace {

std::wstring wide(const std::string& utf8) {
    return utf8_to_utf16<std::wstring>(utf8);
}

// How the program is started: with a file for its output, with no standard handles at all
// (as Explorer starts a GUI program) from a process that has no console, from a command line's
// console (cmd.exe starts a GUI program with no handles of its own: it attaches to the
// console), or given the console's own handles.
enum class Start { IntoFile, NoHandles, FromConsole, ConsoleHandles };

struct Child {
    HANDLE process = nullptr;
    DWORD id = 0;
};

// The program the tests start.
std::wstring program = wide(KTOTAM_PROGRAM);

// The program alone in a folder of the temporary folder, as Explorer runs it from inside a zip
// file; the folder is removed with the test's object.
struct ProgramInTemp {
    fs::path folder;
    std::wstring was = program;
    ProgramInTemp() {
        folder = fs::path(make_scratch_dir("Temp1_ktotam.zip")) / "ktotam-1.0-win64-portable";
        fs::create_directories(folder);
        fs::copy_file(KTOTAM_PROGRAM, folder / "ktotam.exe");
        program = (folder / "ktotam.exe").wstring();
    }
    ~ProgramInTemp() {
        program = was;
        fs::remove_all(folder.parent_path());
    }
};

// The environment of this process without the variables that name a language (LANG, LC_*),
// with the entries given added, as a block for CreateProcessW.
std::wstring environment_with(const std::vector<std::wstring>& added) {
    std::wstring block;
    wchar_t* all = GetEnvironmentStringsW();
    for (const wchar_t* e = all; *e; e += std::wcslen(e) + 1) {
        std::wstring entry = e;
        if (entry.rfind(L"LANG=", 0) == 0 || entry.rfind(L"LC_", 0) == 0) continue;
        block += entry + L'\0';
    }
    FreeEnvironmentStringsW(all);
    for (const std::wstring& entry : added) block += entry + L'\0';
    return block + L'\0';
}

// With an environment given, the program gets that block instead of this process's.
Child start(const std::wstring& arguments, Start how, const fs::path& output = {},
            const std::wstring* environment = nullptr) {
    std::wstring line = L"\"" + program + L"\" " + arguments;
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
    if (how == Start::ConsoleHandles) {
        info.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        info.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    bool inherits = how == Start::IntoFile || how == Start::ConsoleHandles;
    DWORD flags = how == Start::IntoFile || how == Start::NoHandles ? DETACHED_PROCESS : 0;
    PROCESS_INFORMATION child{};
    if (environment) flags |= CREATE_UNICODE_ENVIRONMENT;
    void* block = environment ? const_cast<wchar_t*>(environment->c_str()) : nullptr;
    BOOL made = CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherits, flags, block,
                               nullptr, &info, &child);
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

// The box of the process: a dialog of the system's class, with its title and the text of its field.
struct Box {
    HWND window = nullptr;
    std::string title, text;
};

// Asked of the window itself: GetWindowTextW gives only the caption the system keeps of
// another process's window, which a text field's text is not.
std::string text_of(HWND window) {
    std::wstring text(static_cast<size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return utf16_to_utf8(text);
}

Box box_of(DWORD process) {
    HWND found = window_of(process, L"#32770");
    Box box;
    if (!found) return box;
    box.window = found;
    box.title = text_of(found);
    // The box's text is in its text field.
    if (HWND text = FindWindowExW(found, nullptr, L"Edit", nullptr)) box.text = text_of(text);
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

// The console's screen as text, its rows joined by line ends, each without its trailing spaces.
std::string console_screen() {
    HANDLE screen = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen, &info)) return "";
    std::string text;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
        DWORD got = 0;
        ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()),
                                    COORD{0, row}, &got);
        line.resize(got);
        while (!line.empty() && line.back() == L' ') line.pop_back();
        text += utf16_to_utf8(line) + "\n";
    }
    return text;
}

void clear_console() {
    HANDLE screen = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen, &info);
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen, L' ', static_cast<DWORD>(info.dwSize.X * info.dwSize.Y),
                                COORD{0, 0}, &done);
    SetConsoleCursorPosition(screen, COORD{0, 0});
}

// A console for this process. Its host (conhost) is started outside the test's folder, which
// it would keep from being removed for as long as it lingers after the test.
bool open_console() {
    fs::path here = fs::current_path();
    fs::current_path(fs::temp_directory_path());
    bool made = AllocConsole();
    fs::current_path(here);
    return made;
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
        // The console host of a test that made a console started in the scratch folder and
        // ends a moment after the console is freed: the folder is removed once it has let go
        // (within ten seconds).
        std::error_code error;
        for (int tries = 0; fs::remove_all(root, error) == static_cast<std::uintmax_t>(-1);
             ++tries) {
            ASSERT_LT(tries, 100) << "the scratch folder stays: " << error.message();
            Sleep(100);
        }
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

// In a console the text reads as written, Cyrillic and typography included, whether the
// program attaches to the console of the command line that started it or is given its handles.
TEST_F(WindowsConsole, AConsoleShowsTheCharactersWritten) {
    ASSERT_TRUE(open_console());
    HANDLE screen = GetStdHandle(STD_OUTPUT_HANDLE);
    SetConsoleScreenBufferSize(screen, COORD{160, 400});
    const struct { // NOLINT(clang-analyzer-optin.performance.Padding): a table's columns
        Start how;
        const wchar_t* arguments;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {Start::FromConsole,
         L"--help",
         0,
         {"Usage: ktotam [--fullscreen] [--practice]", "«Кто там?» is a typing-practice game.",
          "Esc                    asks whether to quit: Д (or L) for yes, Н (or Y) for no"}},
        {Start::ConsoleHandles, L"--help", 0, {"«Кто там?» is a typing-practice game."}},
        {Start::FromConsole, L"--bogus—ё", 2, {"ktotam: unknown option '--bogus—ё'"}},
        {Start::ConsoleHandles, L"--stats", 0, {"«Кто там?»"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(std::wstring(c.arguments)));
        clear_console();
        Child child = start(c.arguments, c.how);
        ASSERT_NE(child.process, nullptr);
        EXPECT_EQ(finish(child, 30), c.status);
        std::string text = console_screen();
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nin:\n"
                                                          << text;
    }
    FreeConsole();
}

// Names outside the ANSI code page (Cyrillic under an English locale) and names with spaces
// reach the files whole: the file --report names, the player's folder of the record table
// (%APPDATA%) and the current folder of a portable copy, as --help names them.
TEST_F(WindowsConsole, CyrillicAndSpacedNamesReachTheFiles) {
    fs::path appdata = root / L"Данные игрока";
    fs::path portable = root / L"Игра папы";
    fs::path reports = root / L"Отчёт папа";
    fs::create_directories(appdata);
    fs::create_directories(portable);
    fs::create_directories(reports);
    std::ofstream(portable / "ZARN1-R.REC").put('\0');
    SetEnvironmentVariableW(L"APPDATA", appdata.c_str());
    fs::path report = reports / L"успехи за год.html";
    const struct {
        fs::path folder;
        std::wstring arguments;
        std::string says; // in the output
    } cases[] = {
        {root, L"--report \"" + report.wstring() + L"\"", ""},
        {root, L"--help",
         "The record table is kept in:\n    " + utf16_to_utf8(appdata.wstring()) +
             "\\ktotam\\ZARN1-R.REC\n"},
        {portable, L"--help",
         "The record table is kept in:\n    " + utf16_to_utf8(portable.wstring()) +
             "\\ZARN1-R.REC\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.arguments));
        SetCurrentDirectoryW(c.folder.c_str());
        fs::path output = root / "output.txt";
        Child child = start(c.arguments, Start::IntoFile, output);
        ASSERT_NE(child.process, nullptr);
        EXPECT_EQ(finish(child, 30), 0) << read(output);
        EXPECT_NE(without_returns(read(output)).find(c.says), std::string::npos) << read(output);
    }
    EXPECT_NE(read(report).find("</html>"), std::string::npos) << "no report at " << report;
}

// For a player whose Windows speaks Russian, which sets no LANG, the program speaks Russian:
// its help and errors, --stats and --report, in a file and in a console. A LANG of another
// language still has the last word. The test runs with Wine's user locale Russian
// (windows_console_russian) and is skipped otherwise.
TEST_F(WindowsConsole, ARussianWindowsGetsRussian) {
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_RUSSIAN)
        GTEST_SKIP() << "Windows's display language here is not Russian";
    ASSERT_TRUE(open_console());
    SetConsoleScreenBufferSize(GetStdHandle(STD_OUTPUT_HANDLE), COORD{160, 400});
    fs::path report = root / L"успехи.html";
    const struct { // NOLINT(clang-analyzer-optin.performance.Padding): a table's columns
        Start how;
        std::wstring arguments;
        std::vector<std::wstring> environment;
        int status;
        std::string says;
    } cases[] = {
        {Start::IntoFile, L"--help", {}, 0, "Запуск: ktotam [--fullscreen] [--practice]"},
        {Start::IntoFile, L"--help", {}, 0, "  Таблица рекордов хранится в файле:\n"},
        {Start::IntoFile, L"--stats", {}, 0, "В дневнике пока нет игр."},
        {Start::IntoFile, L"--bogus", {}, 2, "ktotam: неизвестный параметр «--bogus»"},
        {Start::FromConsole, L"--help", {}, 0, "«Кто там?» — клавиатурный тренажёр."},
        {Start::FromConsole, L"--stats", {}, 0, "Дневник «Кто там?»"},
        {Start::IntoFile, L"--help", {L"LANG=en_US.UTF-8"}, 0, "Usage: ktotam"},
        {Start::IntoFile,
         L"--stats",
         {L"LC_MESSAGES=en_GB.UTF-8"},
         0,
         "No games in the journal yet."},
        {Start::IntoFile, L"--report \"" + report.wstring() + L"\"", {}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.arguments) + (c.environment.empty() ? "" : " with ") +
                     (c.environment.empty() ? "" : utf16_to_utf8(c.environment[0])));
        clear_console();
        fs::path output = root / "output.txt";
        std::wstring environment = environment_with(c.environment);
        Child child = start(c.arguments, c.how, output, &environment);
        ASSERT_NE(child.process, nullptr);
        EXPECT_EQ(finish(child, 30), c.status);
        std::string text =
            c.how == Start::IntoFile ? without_returns(read(output)) : console_screen();
        EXPECT_NE(text.find(c.says), std::string::npos) << "missing: " << c.says << "\nin:\n"
                                                        << text;
    }
    EXPECT_NE(read(report).find("<html lang=\"ru\""), std::string::npos) << read(report);
    FreeConsole();

    ProgramInTemp inZip;
    fs::path output = root / "output.txt";
    std::wstring environment = environment_with({});
    Child child = start(L"", Start::IntoFile, output, &environment);
    ASSERT_NE(child.process, nullptr);
    EXPECT_EQ(finish(child, 30), 3);
    EXPECT_NE(read(output).find("Распакуйте архив целиком"), std::string::npos) << read(output);
}

// Started from inside its zip file, the program finds no art beside it, and says to unpack the
// zip first.
TEST_F(WindowsConsole, StartedFromInsideTheZipItSaysToUnpack) {
    ProgramInTemp inZip;
    fs::path output = root / "output.txt";
    std::wstring environment = environment_with({L"LANG=en_US.UTF-8"});
    Child child = start(L"", Start::IntoFile, output, &environment);
    ASSERT_NE(child.process, nullptr);
    EXPECT_EQ(finish(child, 30), 3);
    std::string text = read(output);
    EXPECT_NE(text.find("cannot open the art file"), std::string::npos) << text;
    EXPECT_NE(text.find("Unpack the whole zip"), std::string::npos) << text;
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
        // The whole box on the screen, its button included, whatever the screen's size (the
        // test's screen is 1024x768).
        RECT outside{};
        GetWindowRect(box.window, &outside);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(box.window, MONITOR_DEFAULTTONEAREST), &monitor);
        EXPECT_TRUE(outside.left >= monitor.rcWork.left && outside.top >= monitor.rcWork.top &&
                    outside.right <= monitor.rcWork.right &&
                    outside.bottom <= monitor.rcWork.bottom)
            << "the box reaches " << outside.right << "," << outside.bottom;
        // The help's columns line up: the options' descriptions begin at one place.
        if (c.lines.size() > 1) {
            std::wstring shown = wide(box.text);
            size_t a = shown.find(L"  --fullscreen  "), b = shown.find(L"  --practice    ");
            ASSERT_NE(a, std::wstring::npos);
            ASSERT_NE(b, std::wstring::npos);
            HWND field = FindWindowExW(box.window, nullptr, L"Edit", nullptr);
            auto x_of = [&](size_t at) {
                return LOWORD(SendMessageW(field, EM_POSFROMCHAR, at + 16, 0));
            };
            EXPECT_EQ(x_of(a), x_of(b)) << "the help's columns do not line up";
        }
        PostMessageW(box.window, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(finish(child, 30), c.status);
    }
}
