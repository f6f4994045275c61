// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the Windows backend: its text output where no console or file was given (console.cpp).
#pragma once

// Shows the text the program wrote while it had nowhere to write it, in a message box, once;
// nothing when it wrote none. Called as the program ends.
void console_show_kept();
