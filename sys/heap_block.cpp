// SPDX-License-Identifier: GPL-3.0-or-later
// Heap blocks that know their size, so that readers of outside data can check what a block
// really holds.
#include "heap_block.h"

#include <cstdlib>
#include <cstring>

#include "sys/services.h"

namespace {

// Every heap block starts with its size, kept 16 bytes ahead of the caller's pointer so the
// block itself stays aligned for any use.
constexpr size_t BLOCK_HEADER = 16;

} // namespace

void* sys_heap_block(uint16_t size) {
    auto* raw = static_cast<uint8_t*>(std::malloc(BLOCK_HEADER + size));
    if (!raw) return nullptr;
    size_t n = size;
    std::memcpy(raw, &n, sizeof n);
    return raw + BLOCK_HEADER;
}

void sys_free(void* block) {
    if (block) std::free(static_cast<uint8_t*>(block) - BLOCK_HEADER);
}

size_t sys_block_size(const void* block) {
    size_t n;
    std::memcpy(&n, static_cast<const uint8_t*>(block) - BLOCK_HEADER, sizeof n);
    return n;
}
