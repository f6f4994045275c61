// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the run-time services: the calls each system's file code (services.cpp on POSIX
// systems, services_win32.cpp on Windows) gives the streams (streams.cpp), and back.
#pragma once

#include <cstddef>
#include <cstdint>

struct Stream;

// An open file as the system names it: a descriptor, or a handle.
constexpr intptr_t NO_FILE = -1;

// Reads up to size bytes: the count, 0 at the end of the file, -1 when the system refuses.
long file_read(intptr_t file, void* bytes, size_t size);
// Writes up to size bytes: the count, or -1 when the system refuses.
long file_write(intptr_t file, const void* bytes, size_t size);
void file_close(intptr_t file);

// A stream over an open file of fileSize bytes; null when memory runs out (the file stays
// open then).
Stream* stream_over(intptr_t file, bool writing, uintmax_t fileSize);
