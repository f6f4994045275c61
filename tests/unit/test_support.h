// Helpers the in-process tests share: a fresh headless machine, the built asset files, and
// small fixtures written to a scratch directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh virtual machine: headless backend reset, exits thrown as HeadlessExit.
void fresh_machine(int64_t start_time = 0);
// The directory the build writes the asset files into.
std::string data_dir();
// A new empty scratch directory for this test.
std::string scratch_dir();
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_bytes(const std::string& path);

// The state the title leaves for the game: both asset files read from the data directory
// (which becomes the current directory), the display open with a back buffer, the font set.
void open_like_the_title();
// Releases what open_like_the_title took.
void close_program();
