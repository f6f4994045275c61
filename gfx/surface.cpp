// SPDX-License-Identifier: GPL-3.0-or-later
// The back buffer, kept apart from the display so that drawing into surfaces in memory needs
// no platform: the asset tool and the kit's tests draw without one.
#include "gfx/display.h"

Surface backBuffer = nullptr;
