// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's icon: the game's own, drawn from its art at build time (the asset
// tool writes the pixels as window_icon.cpp), so the window shows what the menu shows.
#include "backend.h"

extern const int windowIconSize;
extern const unsigned char windowIconRgba[];

void set_window_icon() {
    if (!backend.window) return;
    // RGBA bytes in memory order, whatever the byte order of the machine.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(windowIconRgba), windowIconSize, windowIconSize, 32,
        windowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return; // the window keeps the system's icon
    SDL_SetWindowIcon(backend.window, icon);
    SDL_FreeSurface(icon);
}
