// SPDX-License-Identifier: GPL-3.0-or-later
// Where a Windows program of ours starts: the command line as the system keeps it, in UTF-16,
// handed to the program's own main in UTF-8, as every name is inside the program. The C
// run-time's narrow command line is in the ANSI code page, where a character outside it (a
// Cyrillic folder under an English locale) is lost as '?'.
#include <string>
#include <vector>

#include "platform/utf16.h"

// The program's main, named so by the build for Windows (platform/CMakeLists.txt).
int program_main(int argc, char** argv);

// The run-time splits the line by its own rules (quotes, backslashes) into wide arguments.
extern "C" int wmain(int argc, wchar_t** argv) {
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    arguments.reserve(static_cast<size_t>(argc));
    pointers.reserve(static_cast<size_t>(argc) + 1);
    for (int i = 0; i < argc; ++i) arguments.push_back(utf16_to_utf8(std::wstring(argv[i])));
    for (std::string& a : arguments) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return program_main(argc, pointers.data());
}
