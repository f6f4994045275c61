// SPDX-License-Identifier: GPL-3.0-or-later
// The size of ktotam.exe's first window, with the screen's DPI as the player set it (LogPixels
// in the user's registry, as Windows's display settings write it): three times 320x240 inside
// at 96 DPI, twice that at 192, and no larger than the work area where the whole multiple
// would not fit, centred in it. The windows need a display: the test runs in an X session of
// its own, on a 3840x2160 screen.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/utf16.h"
#include "process_window.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

namespace {

std::wstring wide(const std::string& utf8) {
    return utf8_to_utf16<std::wstring>(utf8);
}

constexpr const wchar_t* DESKTOP_KEY = L"Control Panel\\Desktop";

// The DPI of new programs: LogPixels, or none (the system's own, 96) for 0.
void set_dpi(DWORD dpi) {
    if (dpi == 0) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, DESKTOP_KEY, L"LogPixels");
        return;
    }
    RegSetKeyValueW(HKEY_CURRENT_USER, DESKTOP_KEY, L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
}

// The visible window of the program's class in the process, once there is one.
HWND wait_for_window(DWORD process, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (HWND found = window_of(process, L"ktotam")) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

class FirstWindow : public ::testing::Test {
  protected:
    fs::path root;
    DWORD oldDpi = 0;
    void SetUp() override {
        DWORD size = sizeof oldDpi;
        if (RegGetValueW(HKEY_CURRENT_USER, DESKTOP_KEY, L"LogPixels", RRF_RT_REG_DWORD, nullptr,
                         &oldDpi, &size) != ERROR_SUCCESS)
            oldDpi = 0;
        root = make_scratch_dir("ktotam-dpi");
        SetEnvironmentVariableW(L"APPDATA", root.c_str());
    }
    void TearDown() override {
        set_dpi(oldDpi);
        fs::remove_all(root);
    }
};

TEST_F(FirstWindow, GrowsWithTheDpiInWholeMultiplesInsideTheWorkArea) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the window";
    const struct {
        DWORD dpi;
        LONG w, h; // inside the window
    } cases[] = {
        {96, 960, 720},
        {192, 1920, 1440},
        {288, 2560, 1920}, // nine times would not fit the screen's 2160 rows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi");
        set_dpi(c.dpi);
        std::wstring line = L"\"" + wide(KTOTAM_PROGRAM) + L"\"";
        std::wstring data = wide(KTOTAM_DATA_DIR);
        STARTUPINFOW info{};
        info.cb = sizeof info;
        PROCESS_INFORMATION child{};
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   data.c_str(), &info, &child));
        HWND window = wait_for_window(child.dwProcessId, 60);
        EXPECT_NE(window, nullptr) << "no window in 60 s";
        if (window) {
            RECT inside{}, outside{};
            GetClientRect(window, &inside);
            GetWindowRect(window, &outside);
            EXPECT_EQ(inside.right, c.w);
            EXPECT_EQ(inside.bottom, c.h);
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
            const RECT& work = monitor.rcWork;
            EXPECT_TRUE(outside.left >= work.left && outside.top >= work.top &&
                        outside.right <= work.right && outside.bottom <= work.bottom)
                << "the window " << outside.left << "," << outside.top << " to " << outside.right
                << "," << outside.bottom << " is not inside the work area to " << work.right << ","
                << work.bottom;
            // Centred, to a pixel of rounding.
            EXPECT_LE(std::abs((outside.left - work.left) - (work.right - outside.right)), 1);
        }
        TerminateProcess(child.hProcess, 0);
        WaitForSingleObject(child.hProcess, INFINITE);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
    }
}

} // namespace
