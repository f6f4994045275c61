// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the journal: the player's local time of a moment, by each system's own call.
#pragma once

#include <ctime>

// False when the system cannot tell the local time of t.
bool journal_local_time(std::time_t t, std::tm* out);
