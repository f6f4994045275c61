// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers the in-process tests share: a fresh headless machine, the built asset files, and
// small fixtures written to a scratch directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A fresh virtual machine: headless backend reset, exits thrown as HeadlessExit.
void fresh_machine(int64_t start_time = 0);
// The directory the build writes the asset files into.
std::string data_dir();
// A new empty scratch directory of this test's own (each call another), removed when the
// test ends.
std::string scratch_dir();
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_bytes(const std::string& path);

// The state the title leaves for the game: both asset files read from the data directory
// (which becomes the current directory), the display open with a back buffer, the font set.
void open_like_the_title();
// Releases what open_like_the_title took.
void close_program();

// Runs check in a child process and returns what it returned: empty when all held, else what
// went wrong, or a text starting with "skip: " when the check cannot be made here. For checks
// that change the whole process (its user, its mounts) or that would hang: the child is killed
// after the given seconds. The child reports through the text alone (no test assertions).
std::string in_child(const std::function<std::string()>& check, int seconds = 20);
bool skipped(const std::string& outcome);
// In a child process: the superuser becomes the unprivileged user "nobody", anyone else stays
// who they are. False when the user cannot be changed.
bool become_unprivileged();
// The user and group that become_unprivileged would run as.
void unprivileged_ids(unsigned* uid, unsigned* gid);
// In a child process: mounts a small disk of its own (a tmpfs of size bytes, "64k", in a mount
// namespace of the child) at dir; empty when done, else a text starting with "skip: ".
std::string mount_small_disk(const std::string& dir, const char* size = "64k");
// Holds the lock of the folder dir in a process of its own, as another program saving there
// would, for 30 s or until that process is killed; its process id, or -1.
int hold_folder_lock(const std::string& dir);
// Runs each of the jobs in a process of its own, all started together; true when every one
// ended with status 0.
bool run_together(const std::vector<std::function<int()>>& jobs);
