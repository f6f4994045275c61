// SPDX-License-Identifier: GPL-3.0-or-later
// What the page's program adds to the browser backend beside the platform contract: a call
// after each new picture the canvas shows, and lines for the page's screen-reader log.
#pragma once

// Called after the canvas shows a picture that differs from the last one (the display memory,
// the palette or the border changed); null for none.
using WebPictureListener = void (*)();
void web_set_picture_listener(WebPictureListener listener);

// One line (UTF-8) for the page's log that a screen reader reads out. A screen's text waits a
// moment before it is read, and a newer one in that moment takes its place (a screen drawn in
// steps is read once, whole); a game's line is read at once.
enum class WebLine { SCREEN, GAME };
void web_say(const char* utf8, WebLine kind);
