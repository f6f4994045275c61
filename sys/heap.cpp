// SPDX-License-Identifier: GPL-3.0-or-later
// The program's sys_alloc: a block from the heap, or null when memory has run out. In a file of
// its own, so that the tests can link one that fails when told to in its place.
#include "heap_block.h"
#include "sys/services.h"

void* sys_alloc(uint16_t size) {
    return sys_heap_block(size);
}
