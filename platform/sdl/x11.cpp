// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's questions to the X window system, which SDL does not answer: whether
// a window manager runs, whether the server offers direct rendering to a GPU, and the window's
// end by another program (destroyed, or the connection killed), which ends the game as
// closing the window does; and the picture sent 320 pixels wide for the server to widen.
// Elsewhere (no X11 support, another window system) the answers leave SDL to do its ordinary
// work.
#include "backend.h"

#if defined(KTOTAM_HAVE_X11)
#include <SDL_syswm.h>
#endif

#if defined(KTOTAM_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdlib>
#include <cstring>

#if defined(KTOTAM_HAVE_XRENDER)
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include "rows.h"

namespace {

Window watched = 0; // our window, as the X server knows it
int (*nextErrorHandler)(Display*, XErrorEvent*) = nullptr;
bool trapping = false; // errors expected and ignored meanwhile
bool trapped = false;  // and one came
// The X server's picture of our window, which goes with the window, and the error Render
// gives for a picture that is gone (-1: none yet).
unsigned long windowPicture = 0;
int badPictureCode = -1;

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
    if (trapping) {
        trapped = true;
        return 0;
    }
    // Our window destroyed by another program: the window is closed.
    if (watched && error->resourceid == watched &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        backend.windowLost = true;
        terminateRequested = 1;
        return 0;
    }
    // The same loss as the X server's scaling meets it: drawing into the window's picture,
    // gone with the window, before the news of it has come.
    if (error->error_code == badPictureCode &&
        ((windowPicture && error->resourceid == windowPicture) || backend.windowLost)) {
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

#if defined(KTOTAM_HAVE_XRENDER) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The X server's scaling. The program converts each display row once into a shared-memory
// image 320 pixels wide (rows repeated as the picture's output rows repeat them), puts the
// changed parts into a pixmap of the server's, and has the server widen them into the window
// by the whole-number column scale with nearest-pixel sampling: the window shows what the
// surface path draws, pixel for pixel, while the program's memory and work stay those of a
// 320-pixel-wide picture, however large the window. The server is never waited for: the
// image is written again only once the server has answered for the last put (its completion
// event, which the event loop reads), and only where it has not does a redraw wait.
struct XPicture {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XRenderPictFormat* format = nullptr;
    Picture target = 0; // the window
    // Made for the picture's size: the image (its width: 320, or the picture's own where the
    // server could not scale it exactly), the pixmap, its picture.
    int imageW = 0, imageH = 0, outW = 0;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    Pixmap pixmap = 0;
    Picture source = 0;
    unsigned long lastPut = 0; // the request that last read the image
};

XPicture xp;

// The server's 16.16 fixed-point sampling picks the source column under each output column's
// centre exactly at whole-number scales up to this (its error over the width stays below the
// half column it may not cross); a wider picture is widened by the program.
constexpr int MOST_SERVER_SCALE = 14;

void free_image() {
    if (xp.source) XRenderFreePicture(xp.display, xp.source);
    if (xp.pixmap) XFreePixmap(xp.display, xp.pixmap);
    if (xp.image) {
        XShmDetach(xp.display, &xp.shm);
        XSync(xp.display, False);
        xp.image->data = nullptr;
        XDestroyImage(xp.image);
        shmdt(xp.shm.shmaddr);
    }
    xp.source = 0;
    xp.pixmap = 0;
    xp.image = nullptr;
    xp.imageW = xp.imageH = xp.outW = 0;
}

// The image, pixmap and picture for a picture of w x h output pixels.
bool make_image(int w, int h) {
    free_image();
    int iw =
        w % PLATFORM_WIDTH == 0 && w / PLATFORM_WIDTH <= MOST_SERVER_SCALE ? PLATFORM_WIDTH : w;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(xp.display, xp.window, &attributes)) return false;
    xp.image = XShmCreateImage(xp.display, attributes.visual,
                               static_cast<unsigned>(attributes.depth), ZPixmap, nullptr, &xp.shm,
                               static_cast<unsigned>(iw), static_cast<unsigned>(h));
    if (!xp.image) return false;
    if (xp.image->bits_per_pixel != 32) {
        XDestroyImage(xp.image);
        xp.image = nullptr;
        return false;
    }
    xp.shm.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(xp.image->bytes_per_line) * static_cast<size_t>(h),
               IPC_CREAT | 0600);
    if (xp.shm.shmid < 0) {
        XDestroyImage(xp.image);
        xp.image = nullptr;
        return false;
    }
    void* shared = shmat(xp.shm.shmid, nullptr, 0);
    shmctl(xp.shm.shmid, IPC_RMID, nullptr); // gone once both sides let go of it
    xp.shm.shmaddr = xp.image->data = static_cast<char*>(shared);
    if (reinterpret_cast<intptr_t>(shared) == -1) { // shmat's failure: the address -1
        xp.image->data = nullptr;
        XDestroyImage(xp.image);
        xp.image = nullptr;
        return false;
    }
    xp.shm.readOnly = True;
    // A server on another machine refuses the segment: that error is expected, and ends
    // the path rather than the game.
    trapping = true;
    trapped = false;
    auto previous = XSetErrorHandler(on_error);
    Status attached = XShmAttach(xp.display, &xp.shm);
    XSync(xp.display, False);
    XSetErrorHandler(previous);
    trapping = false;
    if (!attached || trapped) {
        xp.image->data = nullptr;
        XDestroyImage(xp.image);
        shmdt(xp.shm.shmaddr);
        xp.image = nullptr;
        return false;
    }
    xp.pixmap = XCreatePixmap(xp.display, xp.window, static_cast<unsigned>(iw),
                              static_cast<unsigned>(h), static_cast<unsigned>(attributes.depth));
    xp.source = XRenderCreatePicture(xp.display, xp.pixmap, xp.format, 0, nullptr);
    // Output column x shows image column (x + 1/2) / scale, rounded down.
    XTransform widen = {{{XDoubleToFixed(static_cast<double>(iw) / w), 0, 0},
                         {0, XDoubleToFixed(1), 0},
                         {0, 0, XDoubleToFixed(1)}}};
    XRenderSetPictureTransform(xp.display, xp.source, &widen);
    XRenderSetPictureFilter(xp.display, xp.source, FilterNearest, nullptr, 0);
    xp.imageW = iw;
    xp.imageH = h;
    xp.outW = w;
    xp.lastPut = 0;
    return true;
}

} // namespace

bool xrender_open() {
    xrender_close();
    Window window = 0;
    Display* display = x11_display(&window);
    if (!display || !XShmQueryExtension(display)) return false;
    int event = 0, error = 0;
    if (!XRenderQueryExtension(display, &event, &error)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    const Visual* v = attributes.visual;
    // The pixel values below are 0xRRGGBB.
    if (v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF) return false;
    XRenderPictFormat* format = XRenderFindVisualFormat(display, attributes.visual);
    if (!format) return false;
    xp.display = display;
    xp.window = window;
    xp.format = format;
    xp.gc = XCreateGC(display, window, 0, nullptr);
    xp.target = XRenderCreatePicture(display, window, format, 0, nullptr);
    windowPicture = xp.target;
    badPictureCode = error + BadPicture;
    // A first image tells whether the server takes shared memory from this program.
    if (!make_image(PLATFORM_WIDTH, 1)) {
        xrender_close();
        return false;
    }
    return true;
}

void xrender_close() {
    if (!xp.display) return;
    free_image();
    if (xp.target && !backend.windowLost) XRenderFreePicture(xp.display, xp.target);
    windowPicture = 0;
    if (xp.gc) XFreeGC(xp.display, xp.gc);
    XSync(xp.display, False);
    xp = XPicture{};
}

bool xrender_present(bool whole, bool border, const DisplayRect* rects, int count) {
    if (!xp.display) return false;
    const SDL_Rect& p = backend.picture;
    if (p.w <= 0 || p.h <= 0) return true;
    const DisplayRect all{0, 0, PLATFORM_WIDTH, PLATFORM_HEIGHT};
    if (p.w != xp.outW || p.h != xp.imageH) {
        if (!make_image(p.w, p.h)) return false;
        whole = true;
    }
    if (whole) {
        rects = &all;
        count = 1;
    }
    // The server still reads the image for the last put: wait for it to be done.
    if (xp.lastPut && LastKnownRequestProcessed(xp.display) < xp.lastPut) XSync(xp.display, False);
    auto* pixels = reinterpret_cast<uint8_t*>(xp.image->data);
    const int pitch = xp.image->bytes_per_line;
    const uint32_t* palette = backend.palette;
    const uint16_t* column = backend.sourceColumn.data();
    const bool narrow = xp.imageW == PLATFORM_WIDTH; // the server widens the columns
    for (int i = 0; i < count; ++i) {
        SDL_Rect out = picture_part(rects[i]);
        // The image's columns for it: the display's own, or the output's.
        int from = narrow ? rects[i].x : out.x,
            to = narrow ? rects[i].x + rects[i].w : out.x + out.w;
        for (int y = out.y; y < out.y + out.h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * pitch);
            int source = backend.sourceRow[static_cast<size_t>(y)];
            if (y > out.y && backend.sourceRow[static_cast<size_t>(y) - 1] == source) {
                std::memcpy(row + from, pixels + static_cast<ptrdiff_t>(y - 1) * pitch + from * 4,
                            static_cast<size_t>(to - from) * 4);
                continue;
            }
            const uint8_t* in = vga.display + source * PLATFORM_WIDTH;
            if (narrow)
                for (int x = from; x < to; ++x) row[x] = palette[in[x]] & 0xFFFFFF;
            else
                for (int x = from; x < to; ++x) row[x] = palette[in[column[x]]] & 0xFFFFFF;
        }
    }
    if (whole || border) {
        SDL_Rect around[4];
        XRectangle bands[4];
        int n = border_bands(around);
        for (int i = 0; i < n; ++i)
            bands[i] = XRectangle{static_cast<short>(around[i].x), static_cast<short>(around[i].y),
                                  static_cast<unsigned short>(around[i].w),
                                  static_cast<unsigned short>(around[i].h)};
        XSetForeground(xp.display, xp.gc, palette[vga.border] & 0xFFFFFF);
        if (n > 0) XFillRectangles(xp.display, xp.window, xp.gc, bands, n);
    }
    for (int i = 0; i < count; ++i) {
        SDL_Rect out = picture_part(rects[i]);
        if (out.w <= 0 || out.h <= 0) continue;
        int from = narrow ? rects[i].x : out.x, width = narrow ? rects[i].w : out.w;
        bool last = i == count - 1;
        if (last) xp.lastPut = NextRequest(xp.display);
        // The last put asks to be told when it is done: the event that lets the next redraw
        // write into the image without waiting.
        XShmPutImage(xp.display, xp.pixmap, xp.gc, xp.image, from, out.y, from, out.y,
                     static_cast<unsigned>(width), static_cast<unsigned>(out.h),
                     last ? True : False);
        // The source's coordinates are the output's: the transform takes them to the image's.
        XRenderComposite(xp.display, PictOpSrc, xp.source, None, xp.target, out.x, out.y, 0, 0,
                         p.x + out.x, p.y + out.y, static_cast<unsigned>(out.w),
                         static_cast<unsigned>(out.h));
    }
    XFlush(xp.display);
    return true;
}

bool xrender_read(uint32_t* argb, int capacity, int* w, int* h) {
    if (!xp.display) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(xp.display, xp.window, &attributes)) return false;
    *w = attributes.width;
    *h = attributes.height;
    if (int64_t{*w} * *h > capacity) return false;
    XImage* shot = XGetImage(xp.display, xp.window, 0, 0, static_cast<unsigned>(*w),
                             static_cast<unsigned>(*h), AllPlanes, ZPixmap);
    if (!shot) return false;
    for (int y = 0; y < *h; ++y)
        for (int x = 0; x < *w; ++x)
            argb[static_cast<size_t>(y) * static_cast<size_t>(*w) + static_cast<size_t>(x)] =
                0xFF000000u | (XGetPixel(shot, x, y) & 0xFFFFFF);
    XDestroyImage(shot);
    return true;
}

#else

bool xrender_open() {
    return false;
}

void xrender_close() {}

bool xrender_present(bool, bool, const DisplayRect*, int) {
    return false;
}

bool xrender_read(uint32_t*, int, int*, int*) {
    return false;
}

#endif
