// SPDX-License-Identifier: GPL-3.0-or-later
// Where a desktop backend finds the data files and keeps the record file, the same on every
// system, and its console lines.
//
// A game unpacked into a folder of its own and started there keeps everything in that folder,
// as it did on DOS (the portable layout). Installed and started from a menu, the current
// folder is the home folder or anything else, so the record file goes to the player's data
// folder instead. This file gives platform_data_path, platform_data_place,
// platform_record_path and platform_console_line; the backend that uses it gives the few
// calls below, on its own system.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// --- Given by the backend ------------------------------------------------------------------

// The folders the data files are looked for in after the current folder, in order.
std::vector<std::string> files_program_folders();
// Whether the path names a file (not a folder).
bool files_is_file(const std::string& path);
// The current folder's full path, or "." when it cannot be told.
std::string files_current_folder();
// Whether a new file can be made in the current folder.
bool files_current_folder_writable();
// The folder every program keeps its player's files in ($XDG_DATA_HOME, %APPDATA%), or ""
// when the system names none.
std::string files_player_folder();
// What goes between a folder and a name in a path.
char files_separator();
// The length a path must stay under for the system to take it.
size_t files_path_limit();

// --- For the backend's test hooks ----------------------------------------------------------

// Forgets that a data file was found in the current folder, as a new start of the program.
void files_forget_data_found();
