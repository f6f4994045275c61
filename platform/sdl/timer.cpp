// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's clock and its waits: the calls the shared waits of the contract
// (platform/shared/window.cpp) are made of, which pump the window's events and sleep instead
// of spinning.
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "backend.h"
#include "platform/shared/keybuf.h"

namespace {

// Longer waits sleep in steps of this, handling the window's events in between; a wait for a
// key is woken earlier by any event.
constexpr int64_t MAX_WAIT_STEP_US = 100000;

// How much later than asked the kernel may end a sleep, to wake us together with other
// timers. Set as our own, as a process inherits its parent's, which may be many
// milliseconds: small beside the 2 ms a frame may come late, and the wake-ups are few.
constexpr unsigned long TIMER_SLACK_NS = 20000;

// The share of the processor the scheduler hands us at a time, where it lets a program ask
// (Linux's EEVDF scheduler, for an ordinary user too): a task asking for short turns gets its
// turn sooner when it wakes, so a frame that wakes on a busy machine is drawn on time. Our
// turns are short anyway: a wake-up, a frame, a redraw.
constexpr uint64_t SCHEDULER_SLICE_NS = 100000;

// The kernel's record of a thread's scheduling (sched_setattr), as its first version has it.
struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;
    uint64_t deadline;
    uint64_t period;
};

// Asks for short turns, keeping the policy and the nice value the program was started with;
// anything but the ordinary policy (chosen by whoever started us) is left as it is.
void ask_for_short_turns() {
#ifdef SYS_sched_setattr
    if (sched_getscheduler(0) != SCHED_OTHER) return;
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    attr.nice = nice;
    attr.runtime = SCHEDULER_SLICE_NS;
    syscall(SYS_sched_setattr, 0, &attr, 0u); // an older kernel ignores it or refuses it
#endif
}

// Sleeps until the backend's clock reaches untilUs: one sleep to that moment, which the
// kernel keeps however late it starts (a signal ends it early).
void sleep_until(int64_t untilUs) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  (backend.start + std::chrono::microseconds(untilUs)).time_since_epoch())
                  .count();
    timespec at{};
    at.tv_sec = static_cast<time_t>(ns / 1000000000);
    at.tv_nsec = static_cast<long>(ns % 1000000000);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
}

// Handles the event (if any) and every other one waiting, then refreshes the window if due.
// Returns when a change held back by the rate limit may be shown.
int64_t handle_events(const SDL_Event* first, int64_t nowUs) {
    if (first) handle_event(*first);
    if (backend.sdlReady) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle_event(event);
    }
    hold_while_away();
    windowWaits.lastPumpUs = nowUs;
    check_terminate();
    return refresh(true);
}

// The clock after a redraw that may have just been made: a pass reads the clock once, and
// once more only when it redrew, which takes a while.
int64_t time_after(int presentsBefore, int64_t nowUs) {
    return backend.presentCount == presentsBefore ? nowUs : now_us();
}

// pump_events at nowUs; returns the time after it.
int64_t pump_at(int64_t nowUs) {
    check_terminate();
    int presents = backend.presentCount;
    handle_events(nullptr, nowUs);
    return time_after(presents, nowUs);
}

} // namespace

// steady_clock is CLOCK_MONOTONIC, which sleep_until sleeps on.
int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 backend.start)
        .count();
}

void set_up_waits() {
    prctl(PR_SET_TIMERSLACK, TIMER_SLACK_NS, 0, 0, 0);
    ask_for_short_turns();
}

void pump_events() {
    pump_at(now_us());
}

// The game stands in the call it made; the window still answers: a repaint (the same picture),
// the keyboard coming back, a close. The clock's start moves on with the time held, so the
// clock stands still meanwhile and the game finds it where it left it.
void hold_while_away() {
    if (!backend.sdlReady || !backend.away.away()) return;
    auto from = std::chrono::steady_clock::now();
    while (backend.away.away()) {
        SDL_Event event;
        // A step at a time: a signal to end does not end SDL's wait.
        if (SDL_WaitEventTimeout(&event, static_cast<int>(MAX_WAIT_STEP_US / 1000))) {
            handle_event(event);
            while (SDL_PollEvent(&event)) handle_event(event);
        }
        auto now = std::chrono::steady_clock::now();
        backend.start += now - from;
        from = now;
        check_terminate();
        // Shown without the keyboard: exposed, it shows the picture it showed.
        if (backend.needRedraw && !backend.away.minimised && !backend.away.hidden) refresh(false);
    }
    // Back: drawn whole, as a picture drawn while the window manager was still mapping it
    // may not have reached the screen.
    backend.needRedraw = true;
}

// A wait for a moment (a tick, the end of a delay, a retrace) sleeps once, to that moment, and
// handles the window's events when it wakes: the game looks at keys only between its frames.
// A wait for a key has no moment to meet: it sleeps until an event comes (SDL counts whole
// milliseconds; it rounds up, waking once).
int64_t window_wait_until(int64_t nowUs, int64_t deadlineUs, bool untilKey) {
    check_terminate();
    int presents = backend.presentCount;
    int64_t redrawUs = refresh(true);
    int64_t now = time_after(presents, nowUs);
    for (;;) {
        uint16_t word;
        if (now >= deadlineUs || (untilKey && keybuf_peek(&word))) return now;
        int64_t wakeUs = std::min({deadlineUs, redrawUs, now + MAX_WAIT_STEP_US});
        SDL_Event event;
        bool got = false;
        if (untilKey && backend.sdlReady)
            got = SDL_WaitEventTimeout(&event, static_cast<int>((wakeUs - now + 999) / 1000));
        else
            sleep_until(wakeUs);
        now = now_us();
        check_terminate();
        presents = backend.presentCount;
        redrawUs = handle_events(got ? &event : nullptr, now);
        now = time_after(presents, now);
    }
}

// --- The calls the shared waits make -----------------------------------------------------

int64_t window_now_us() {
    check_terminate();
    return now_us();
}

int64_t window_pump(int64_t nowUs) {
    return pump_at(nowUs);
}

void window_show_frame() {
    refresh(false);
}
