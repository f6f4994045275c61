// SPDX-License-Identifier: GPL-3.0-or-later
// The local time on Windows.
#include "local_time.h"

bool journal_local_time(std::time_t t, std::tm* out) {
    return localtime_s(out, &t) == 0;
}
