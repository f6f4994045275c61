// SPDX-License-Identifier: GPL-3.0-or-later
// For the tests that start a Windows program and look at what it shows: its window of a class.
#pragma once

#include <windows.h>

#include <string>

// The process's visible top-level window of that class (L"#32770" for a dialog); null where it
// has none.
inline HWND window_of(DWORD process, const wchar_t* windowClass) {
    struct Search {
        DWORD process;
        const wchar_t* windowClass;
        HWND found;
    } search{process, windowClass, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t cls[64] = {};
            GetClassNameW(window, cls, 64);
            if (owner != s->process || std::wstring(cls) != s->windowClass ||
                !IsWindowVisible(window))
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
