// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's questions to the X window system, which SDL does not answer: whether
// a window manager runs, whether the server offers direct rendering to a GPU, and the window's
// end by another program (destroyed, or the connection killed), which ends the game as
// closing the window does; and the picture's rows repeated by the server down the window.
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

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#if defined(KTOTAM_HAVE_XSHM)
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include "rows.h"

namespace {

Window watched = 0; // our window, as the X server knows it
int (*nextErrorHandler)(Display*, XErrorEvent*) = nullptr;
bool trapping = false; // errors expected and ignored meanwhile
bool trapped = false;  // and one came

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

// Errors the server answers requests with from here until the matching errors_trapped are
// expected, and ignored.
int (*untrappedHandler)(Display*, XErrorEvent*) = nullptr;

void trap_errors() {
    trapping = true;
    trapped = false;
    untrappedHandler = XSetErrorHandler(on_error);
}

// Waits for the server's answers to the requests made since trap_errors; whether an error came.
bool errors_trapped(Display* display) {
    XSync(display, False);
    XSetErrorHandler(untrappedHandler);
    trapping = false;
    return trapped;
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
    trap_errors();
    Window self = property_window(display, wm, check);
    errors_trapped(display);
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

#if defined(KTOTAM_HAVE_XSHM) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

// A display row a redraw sends: its runs of changed columns (display columns from to to - 1,
// and the output rectangles that show them).
struct SentRow {
    int row, count;
    int from[ROW_BLOCKS], to[ROW_BLOCKS];
    XRectangle runs[ROW_BLOCKS];
};

// The X server's way, from shared memory. The program widens each display row it sends into
// one row of a shared-memory image (the picture's width, one row per display row); the server
// has a pixmap one row high for each display row, and fills the output rows that show it with
// that pixmap as a tile. For the server a tiled fill is a copy of the row, where scaling by
// Render samples every output pixel anew: on 3840x2160 a fade costs Xvfb some 40% less. Where
// the server offers shared pixmaps, each row's pixmap is that row of the image itself, and a
// row sent costs the server its fill alone; elsewhere the row is first put into its pixmap.
// The window shows what the surface path draws, pixel for pixel, while the program's memory
// and work stay those of one output row per display row, however tall the window. The server
// is never waited for: the image is written again only once the server has answered for the
// last request of a redraw that read it (a put's completion event, which the event loop
// reads), and only where it has not does a redraw wait.
struct XPicture {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr; // the puts and the border
    // Made for the picture's width and place: the image, and for each display row its pixmap
    // and the GC that fills with it (its tile origin the picture's left edge, tileX). The
    // picture's height changes none of them.
    int outW = 0, tileX = 0;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool mayShare = true;    // the rows' pixmaps may be the image's rows
    bool sharedRows = false; // and are
    Pixmap rows[PLATFORM_HEIGHT] = {};
    GC fills[PLATFORM_HEIGHT] = {};
    // One pixel the last request of a redraw is put into, when the rows' pixmaps are shared:
    // its completion event tells that the server is done with the image.
    Pixmap mark = 0;
    unsigned long lastPut = 0; // the request that last read the image
    std::vector<SentRow> sent; // a redraw's rows (kept, to spare allocations)
};

XPicture xp;

// A run of changed blocks joins the next where the output pixels between them are fewer than
// this: about what one more rectangle of a row's fill costs the server.
constexpr int64_t TILE_JOIN_PIXELS = 256;

void free_image() {
    for (int r = 0; r < PLATFORM_HEIGHT; ++r) {
        if (xp.fills[r]) XFreeGC(xp.display, xp.fills[r]);
        if (xp.rows[r]) XFreePixmap(xp.display, xp.rows[r]);
        xp.fills[r] = nullptr;
        xp.rows[r] = 0;
    }
    if (xp.mark) XFreePixmap(xp.display, xp.mark);
    xp.mark = 0;
    if (xp.image) {
        XShmDetach(xp.display, &xp.shm);
        XSync(xp.display, False);
        xp.image->data = nullptr;
        XDestroyImage(xp.image);
        shmdt(xp.shm.shmaddr);
    }
    xp.image = nullptr;
    xp.outW = 0;
}

// The image, pixmaps and fills for a picture w output pixels wide.
bool make_image(int w) {
    free_image();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(xp.display, xp.window, &attributes)) return false;
    xp.image =
        XShmCreateImage(xp.display, attributes.visual, static_cast<unsigned>(attributes.depth),
                        ZPixmap, nullptr, &xp.shm, static_cast<unsigned>(w), PLATFORM_HEIGHT);
    if (!xp.image) return false;
    if (xp.image->bits_per_pixel != 32) {
        XDestroyImage(xp.image);
        xp.image = nullptr;
        return false;
    }
    xp.shm.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(xp.image->bytes_per_line) * PLATFORM_HEIGHT,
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
    // A pixmap of the segment is one the server could draw into, so it needs the segment
    // writable; we never draw into one.
    int major = 0, minor = 0;
    Bool pixmaps = False;
    xp.sharedRows = xp.mayShare && XShmQueryVersion(xp.display, &major, &minor, &pixmaps) &&
                    pixmaps && XShmPixmapFormat(xp.display) == ZPixmap;
    xp.shm.readOnly = xp.sharedRows ? False : True;
    // A server on another machine refuses the segment: that error is expected, and ends
    // the path rather than the game.
    trap_errors();
    Status attached = XShmAttach(xp.display, &xp.shm);
    if (errors_trapped(xp.display) || !attached) {
        xp.image->data = nullptr;
        XDestroyImage(xp.image);
        shmdt(xp.shm.shmaddr);
        xp.image = nullptr;
        return false;
    }
    auto depth = static_cast<unsigned>(attributes.depth);
    // A server may still refuse a shared pixmap (of a size or depth it does not share): the
    // rows then get pixmaps of their own.
    if (xp.sharedRows) {
        trap_errors();
        for (int r = 0; r < PLATFORM_HEIGHT; ++r)
            xp.rows[r] = XShmCreatePixmap(xp.display, xp.window,
                                          xp.image->data + r * xp.image->bytes_per_line, &xp.shm,
                                          static_cast<unsigned>(w), 1, depth);
        if (errors_trapped(xp.display)) {
            trap_errors();
            for (Pixmap& row : xp.rows) XFreePixmap(xp.display, std::exchange(row, 0));
            errors_trapped(xp.display);
            xp.sharedRows = false;
        }
    }
    if (xp.sharedRows)
        xp.mark = XCreatePixmap(xp.display, xp.window, 1, 1, depth);
    else
        for (Pixmap& row : xp.rows)
            row = XCreatePixmap(xp.display, xp.window, static_cast<unsigned>(w), 1, depth);
    XGCValues values;
    values.fill_style = FillTiled;
    values.ts_x_origin = xp.tileX;
    values.ts_y_origin = 0;
    for (int r = 0; r < PLATFORM_HEIGHT; ++r) {
        values.tile = xp.rows[r];
        xp.fills[r] =
            XCreateGC(xp.display, xp.window,
                      GCFillStyle | GCTile | GCTileStipXOrigin | GCTileStipYOrigin, &values);
    }
    xp.outW = w;
    xp.lastPut = 0;
    return true;
}

} // namespace

bool xrender_open(bool sharedRows) {
    xrender_close();
    Window window = 0;
    Display* display = x11_display(&window);
    if (!display || !XShmQueryExtension(display)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    const Visual* v = attributes.visual;
    // The pixel values below are 0xRRGGBB.
    if (v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF) return false;
    xp.display = display;
    xp.window = window;
    xp.mayShare = sharedRows;
    xp.gc = XCreateGC(display, window, 0, nullptr);
    // A first image tells whether the server takes shared memory from this program.
    if (!make_image(PLATFORM_WIDTH)) {
        xrender_close();
        return false;
    }
    return true;
}

void xrender_close() {
    if (!xp.display) return;
    free_image();
    if (xp.gc) XFreeGC(xp.display, xp.gc);
    XSync(xp.display, False);
    xp = XPicture{};
}

bool xrender_present(bool whole, bool border, const RowBlocks* changed, const RowBlocks* drawn,
                     const uint8_t* recoloured) {
    if (!xp.display) return false;
    const SDL_Rect& p = backend.picture;
    if (p.w <= 0 || p.h <= 0) return true;
    if (p.w != xp.outW || p.x != xp.tileX) {
        xp.tileX = p.x;
        if (!make_image(p.w)) return false;
        whole = true;
    }
    const uint16_t* first = backend.firstRow.data();
    const uint16_t* column = backend.firstColumn.data();
    // The display rows to send, each with its runs of changed blocks, two runs joining where
    // the output pixels between them cost the server more than a rectangle of its own, and
    // each run narrowed to its changed pixels (in a fade some 9% fewer pixels to fill).
    xp.sent.clear();
    for (int r = 0; r < PLATFORM_HEIGHT; ++r) {
        int height = first[r + 1] - first[r];
        RowBlocks blocks = whole ? ~RowBlocks{0} >> (64 - ROW_BLOCKS) : changed[r];
        if (height == 0 || !blocks) continue;
        int64_t blockPixels = int64_t{height} * p.w * BLOCK_COLUMNS / PLATFORM_WIDTH;
        int joinGap = static_cast<int>(std::min<int64_t>(
            (TILE_JOIN_PIXELS - 1) / std::max<int64_t>(blockPixels, 1), ROW_BLOCKS));
        int from[ROW_BLOCKS], to[ROW_BLOCKS];
        int runs = block_runs(blocks, joinGap, from, to);
        SentRow row{r, 0, {}, {}, {}};
        for (int i = 0; i < runs; ++i) {
            int a = from[i] * BLOCK_COLUMNS, b = to[i] * BLOCK_COLUMNS;
            if (!whole) trim_run(vga.display + r * PLATFORM_WIDTH, drawn[r], recoloured, &a, &b);
            int x = column[a], w = column[b] - x;
            if (w <= 0) continue;
            row.from[row.count] = a;
            row.to[row.count] = b;
            row.runs[row.count++] =
                XRectangle{static_cast<short>(p.x + x), static_cast<short>(p.y + first[r]),
                           static_cast<unsigned short>(w), static_cast<unsigned short>(height)};
        }
        if (row.count > 0) xp.sent.push_back(row);
    }
    if (!xp.sent.empty()) {
        // The server still reads the image for the last put: wait for it to be done.
        if (xp.lastPut && LastKnownRequestProcessed(xp.display) < xp.lastPut)
            XSync(xp.display, False);
        auto* pixels = reinterpret_cast<uint8_t*>(xp.image->data);
        for (const SentRow& row : xp.sent) {
            auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(row.row) *
                                                                 xp.image->bytes_per_line);
            for (int i = 0; i < row.count; ++i) widen_row(out, row.row, row.from[i], row.to[i]);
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
        XSetForeground(xp.display, xp.gc, backend.palette[vga.border]);
        if (n > 0) XFillRectangles(xp.display, xp.window, xp.gc, bands, n);
    }
    // Each row: a put of its changed columns into its pixmap, unless the pixmap is the image's
    // row, and one fill of its runs' output. The last request to read the image asks to be
    // told when it is done: the event that lets the next redraw write into the image without
    // waiting.
    for (size_t k = 0; k < xp.sent.size(); ++k) {
        SentRow& row = xp.sent[k];
        if (!xp.sharedRows) {
            bool last = k + 1 == xp.sent.size();
            if (last) xp.lastPut = NextRequest(xp.display);
            int x = column[row.from[0]], w = column[row.to[row.count - 1]] - x;
            XShmPutImage(xp.display, xp.rows[row.row], xp.gc, xp.image, x, row.row, x, 0,
                         static_cast<unsigned>(w), 1, last ? True : False);
        }
        XFillRectangles(xp.display, xp.window, xp.fills[row.row], row.runs, row.count);
    }
    if (xp.sharedRows && !xp.sent.empty()) {
        xp.lastPut = NextRequest(xp.display);
        XShmPutImage(xp.display, xp.mark, xp.gc, xp.image, 0, 0, 0, 0, 1, 1, True);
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

bool xrender_open(bool) {
    return false;
}

void xrender_close() {}

bool xrender_present(bool, bool, const RowBlocks*, const RowBlocks*, const uint8_t*) {
    return false;
}

bool xrender_read(uint32_t*, int, int*, int*) {
    return false;
}

#endif
