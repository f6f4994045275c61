// SPDX-License-Identifier: GPL-3.0-or-later
// The system hooks. The interrupt key (Ctrl+C, SIGINT) is ignored, so it neither ends nor
// pauses the program; file operations report failures through their results and never ask.
#include "sys/hooks.h"

#include <csignal>

void gfx_hook_dos() {
    std::signal(SIGINT, SIG_IGN);
}
