// SPDX-License-Identifier: GPL-3.0-or-later
// For tests: a sys_alloc that fails on request, to try every way out of memory.
#pragma once

// After this many more successful allocations every allocation fails; -1 (the default) never
// fails.
void sys_fail_allocations_after(long count);
