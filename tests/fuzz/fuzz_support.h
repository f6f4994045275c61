// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: reading little-endian numbers off the front of an input, a
// scratch folder of their own, and runs of the program's code that may end it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "gfx/display.h"
#include "platform/headless/headless.h"

namespace fuzzing {

// The machine a target runs the program's code on: the headless backend with the program's
// ends caught, and the display open with its back buffer when the target draws there.
inline void start_machine(bool openDisplay) {
    headless_reset();
    headless_set_exit_throws(true);
    if (openDisplay) gfx_open(1);
}

// Takes fixed-size numbers off the front of an input; past its end they read as 0.
struct Reader {
    const uint8_t* data;
    size_t size;
    uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
    int16_t signed_word() { return static_cast<int16_t>(word()); }
};

// A fresh folder of this process for the files a target writes, on a RAM disk where there is
// one (so that saving, fsync included, costs little). The program opens its files relative to
// the current directory, and libFuzzer its corpus: a run goes into the folder and back out.
class ScratchFolder {
  public:
    explicit ScratchFolder(const char* what) {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
        path_ = std::string(base ? base : "/tmp") + "/ktotam-" + what + "-XXXXXX";
        if (!mkdtemp(path_.data())) std::abort();
        home_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (home_ < 0 || folder_ < 0) std::abort();
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    void enter() const {
        if (fchdir(folder_) != 0) std::abort();
    }
    void leave() const {
        if (fchdir(home_) != 0) std::abort();
    }

  private:
    std::string path_;
    int home_, folder_;
};

// Runs the program's code; false when it ended the program (the abort, the out-of-memory end).
template <class F> bool runs_through(F f) {
    try {
        f();
    } catch (const HeadlessExit&) {
        return false;
    }
    return true;
}

// Where a failed check is reported: standard error as it was when the program started, which
// stays open when libFuzzer closes the target's own (-close_fd_mask=2, for a target whose
// program prints much).
inline const int reportFd = dup(2);

// A property of the code that failed: reported as a crash with the input that shows it.
#define FUZZ_REQUIRE(condition)                                                                    \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            dprintf(fuzzing::reportFd, "fuzz check failed: %s\n", #condition);                     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

} // namespace fuzzing
