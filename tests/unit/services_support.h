// SPDX-License-Identifier: GPL-3.0-or-later
// What the run-time services' tests share: their fixture and files to read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sys/services.h"
#include "tests/heap/failing_heap.h"
#include "tests/unit/test_support.h"

class Services : public ::testing::Test {
  protected:
    void SetUp() override { fresh_machine(); }
    void TearDown() override { sys_fail_allocations_after(-1); }
};

// 208 bytes as a record file of 13 records might hold them.
inline std::vector<uint8_t> thirteen_like() {
    std::vector<uint8_t> b(208);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>('A' + i % 26);
    return b;
}

// Opens a scratch file holding bytes for reading.
inline Stream* open_with(const std::vector<uint8_t>& bytes) {
    std::string path = scratch_dir() + "/data.bin";
    write_bytes(path, bytes);
    return sys_fopen(path.c_str(), "rb");
}

inline Stream* open_in_memory(const std::vector<uint8_t>& bytes) {
    return sys_open_bytes(bytes.data(), bytes.size());
}

// The two kinds of stream for reading, which read alike: a file, and bytes in memory.
inline const std::pair<const char*, Stream* (*)(const std::vector<uint8_t>&)> READERS[] = {
    {"a file", open_with}, {"bytes in memory", open_in_memory}};
