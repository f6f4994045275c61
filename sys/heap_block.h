// SPDX-License-Identifier: GPL-3.0-or-later
// The heap's blocks under sys_alloc: a block that knows its size, for the program's sys_alloc
// and for the tests' one that can be told to fail.
#pragma once

#include <cstdint>

// A block of size bytes from the C library's heap; null when there is not enough memory.
void* sys_heap_block(uint16_t size);
