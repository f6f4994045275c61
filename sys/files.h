// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the run-time services: the calls each system's file code (services.cpp on POSIX
// systems, services_win32.cpp on Windows) gives the streams (streams.cpp) and the rest of the
// services (runtime.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// The system's own word on the player's language, where no LC_ALL, LC_MESSAGES or LANG says it.
bool system_language_is_russian();

// Whether the program runs from the system's temporary folder: on Windows, a program started
// from inside a zip file in Explorer is unpacked there alone, without its art.
bool system_program_in_temporary_folder();

// An open file as the system names it: a descriptor, or a handle.
constexpr intptr_t NO_FILE = -1;

// Opens a regular file of that name (UTF-8) for reading, or for writing from its start (made
// anew or emptied), and tells its size; NO_FILE where the system refuses or the name leads to
// no regular file.
intptr_t file_open(const char* name, bool writing, uintmax_t* fileSize);
// Reads up to size bytes: the count, 0 at the end of the file, -1 when the system refuses.
long file_read(intptr_t file, void* bytes, size_t size);
// Writes up to size bytes: the count, or -1 when the system refuses.
long file_write(intptr_t file, const void* bytes, size_t size);
void file_close(intptr_t file);
