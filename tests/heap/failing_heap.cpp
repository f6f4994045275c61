// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' sys_alloc. A test program that links this library gets this sys_alloc instead of
// the program's (the linker takes the first definition it meets, and this library comes before
// sys on the link line), so the shipped program holds no switch to make allocations fail.
#include "tests/heap/failing_heap.h"

#include "heap_block.h"
#include "sys/services.h"

namespace {

long allocationsLeft = -1;

} // namespace

void* sys_alloc(uint16_t size) {
    if (allocationsLeft == 0) return nullptr;
    if (allocationsLeft > 0) --allocationsLeft;
    return sys_heap_block(size);
}

void sys_fail_allocations_after(long count) {
    allocationsLeft = count;
}
