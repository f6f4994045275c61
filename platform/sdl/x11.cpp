// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's questions to the X window system, which SDL does not answer: whether
// a window manager runs, whether the server offers direct rendering to a GPU, and the window's
// end by another program (destroyed, or the connection killed), which ends the game as
// closing the window does. Elsewhere (no X11 support, another window system) the answers
// leave SDL to do its ordinary work.
#include "backend.h"

#if defined(KTOTAM_HAVE_X11)
#include <SDL_syswm.h>
#endif

#if defined(KTOTAM_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdlib>

namespace {

Window watched = 0; // our window, as the X server knows it
int (*nextErrorHandler)(Display*, XErrorEvent*) = nullptr;
bool trapping = false; // errors expected and ignored meanwhile

Display* x11_display(Window* window = nullptr) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!backend.window || !SDL_GetWindowWMInfo(backend.window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    if (window) *window = info.info.x11.window;
    return info.info.x11.display;
}

int on_error(Display* display, XErrorEvent* error) {
    if (trapping) return 0;
    // Our window destroyed by another program: the window is closed.
    if (watched && error->resourceid == watched &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        backend.windowLost = true;
        terminateRequested = 1;
        return 0;
    }
    // Once our window is gone, SDL may still act on what it last heard of it (a configure
    // event: it asks for the window's parent, then for where that parent lies, and the
    // parent it got is none): the errors that follow are the same loss.
    if (backend.windowLost && (error->error_code == BadWindow || error->error_code == BadDrawable))
        return 0;
    // An event sent to another program's window that has just gone (the window manager's,
    // while it takes the window down): the event is lost, and nothing else is. Xlib's own
    // handler would end the game with status 1.
    if (error->error_code == BadWindow && error->request_code == X_SendEvent &&
        error->resourceid != watched)
        return 0;
    return nextErrorHandler ? nextErrorHandler(display, error) : 0;
}

// The connection to the X server is gone (the window killed, the session over): nothing of
// the window can be used any more, and Xlib ends the program when this returns.
int on_io_error(Display*) {
    std::exit(0);
}

// The window a property of type WINDOW names, or 0; errors (a window that no longer exists)
// give 0 too.
Window property_window(Display* display, Window of, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return found;
}

} // namespace

bool window_manager_running() {
    Display* display = x11_display();
    if (!display) return true;
    // An EWMH window manager names its own window on the root window, and that window names
    // itself: a name left behind by a window manager that has ended names no such window.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Window wm = property_window(display, DefaultRootWindow(display), check);
    if (!wm) return false;
    trapping = true;
    auto previous = XSetErrorHandler(on_error);
    Window self = property_window(display, wm, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    trapping = false;
    return self == wm;
}

bool display_offers_direct_rendering() {
    Display* display = x11_display();
    if (!display) return true;
    int opcode = 0, event = 0, error = 0;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"})
        if (XQueryExtension(display, name, &opcode, &event, &error)) return true;
    return false;
}

void watch_window_system() {
    Window window = 0;
    Display* display = x11_display(&window);
    if (!display) return;
    watched = window;
    guard_window_system_errors();
    XSetIOErrorHandler(on_io_error);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void guard_window_system_errors() {
    if (!nextErrorHandler) nextErrorHandler = XSetErrorHandler(on_error);
}

void handle_window_system_event(const SDL_Event& event) {
    const SDL_SysWMmsg* msg = event.syswm.msg;
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = msg->msg.x11.event;
    // Nothing of the window is left to take down: SDL's requests on it would only fail.
    if (x.type == DestroyNotify && watched && x.xdestroywindow.window == watched) {
        backend.windowLost = true;
        terminateRequested = 1;
    }
}

#else

bool window_manager_running() {
    return true;
}

bool display_offers_direct_rendering() {
    return true;
}

void watch_window_system() {}

void guard_window_system_errors() {}

void handle_window_system_event(const SDL_Event&) {}

#endif
