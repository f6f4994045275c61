// SPDX-License-Identifier: GPL-3.0-or-later
// The system hooks: the interrupt key neither ends nor pauses the program, and a failing file
// operation returns an error instead of asking the user.
#pragma once

void gfx_hook_dos();
