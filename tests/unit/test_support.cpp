// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers the in-process tests share.
#include "tests/unit/test_support.h"

#include "tests/scratch.h"
#include "tests/unit/screen_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include <cstdlib>

#include "game/catalogue.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "platform/headless/headless.h"
#include "platform/shared/keybuf.h"

// Sets up and tears down what the in-process tests run in: the headless machine, the loaded assets
// and display, and scratch folders that a test listener removes. It also drives screens from the
// keyboard side: start_typing stores a script in the shared typing state and installs typing_step
// as the observer, which feeds one key whenever the program is found waiting on an empty buffer.
// cells_show and status_of then check what was drawn and how the call ended.
void fresh_machine(int64_t start_time) {
    headless_reset(start_time);
    headless_set_exit_throws(true);
}

std::string data_dir() {
    const char* over = std::getenv("KTOTAM_TEST_DATA");
    return over ? over : KTOTAM_DATA_DIR;
}

void open_like_the_title() {
    std::error_code error;
    std::filesystem::current_path(data_dir(), error);
    EXPECT_FALSE(error) << data_dir();
    // Emptying the catalogue first keeps slots filled by an earlier test from carrying over into
    // the loads below.
    release_catalogue();
    load_title_assets();
    load_game_assets();
    gfx_open(1);
    gfx_set_font(builtinFont, 0);
    gfx_set_palette(blackPalette);
}

void close_program() {
    gfx_close();
    release_catalogue();
}

namespace {

// The scratch folders of the test that runs now, removed when it ends, passed or failed (a
// failing test's message names what it looked at).
class ScratchFolders : public ::testing::EmptyTestEventListener {
  public:
    std::vector<std::string> made;
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const std::string& dir : made) {
            std::error_code ignored;
            // Tests may take permissions away from their folder, so the owner's are added back
            // before the removal. Errors go to a code that is dropped, so a folder already gone
            // fails nothing.
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
            std::filesystem::remove_all(dir, ignored);
        }
        made.clear();
    }
};

ScratchFolders* scratchFolders() {
    // The static initialiser runs once, so the listener is appended on the first request only and
    // later calls add to the same list.
    static ScratchFolders* folders = [] {
        auto* f = new ScratchFolders; // the listener list owns it
        ::testing::UnitTest::GetInstance()->listeners().Append(f);
        return f;
    }();
    return folders;
}

} // namespace

std::string scratch_dir() {
    std::string dir = make_scratch_dir("ktotam-test");
    // Open to look into, as a folder made by hand is: the tests that run as an unprivileged
    // user work in folders of that user's below it.
    chmod(dir.c_str(), 0755);
    scratchFolders()->made.push_back(dir);
    return dir;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace screens_testing {

namespace {

struct Typing {
    std::vector<uint16_t> keys;
    std::function<void(size_t)> atWait;
    std::function<void()> onCall;
    size_t next = 0;
    // Differs from index 0, so the first wait is announced too.
    size_t announced = SIZE_MAX;
    int emptyPeeks = 0;
} typing;

void typing_step() {
    Typing& t = typing;
    if (t.onCall) t.onCall();
    HeadlessCall call = headless_current_call();
    uint16_t word;
    bool empty = !keybuf_peek(&word);
    // Counts empty peeks in a row; any other call, or a key in the buffer, starts the count again.
    t.emptyPeeks = call == HeadlessCall::KeyPeek && empty ? t.emptyPeeks + 1 : 0;
    // A blocking take on an empty buffer is a wait at once, but a polling loop counts as one only
    // at its third empty peek, so one or two passing checks get no key.
    if (!empty || (call != HeadlessCall::KeyTake && t.emptyPeeks < 3)) return;
    // Once the keys run out, next stays put and this wait is announced only once: two keys give
    // atWait the indices 0, 1 and 2.
    if (t.announced != t.next) {
        t.announced = t.next;
        if (t.atWait) t.atWait(t.next);
    }
    if (t.next < t.keys.size()) {
        headless_push_key(t.keys[t.next++]);
        t.emptyPeeks = 0;
    }
}

} // namespace

void start_typing(std::vector<uint16_t> keys, std::function<void(size_t)> atWait,
                  std::function<void()> onCall) {
    // Replacing the whole struct also resets the position and both counters from an earlier
    // script.
    typing = Typing{std::move(keys), std::move(atWait), std::move(onCall)};
    headless_set_observer(typing_step);
}

size_t keys_typed() {
    return typing.next;
}

bool cells_show(const char* text, int x, int y, uint8_t ink, uint8_t paper) {
    for (size_t n = 0; text[n]; ++n) {
        const uint8_t* g = builtin_glyph(static_cast<uint8_t>(text[n]));
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                // The top bit is the leftmost pixel, and paper pixels must match as well as ink.
                // With x = 16, the third character is checked from column 32.
                uint8_t want = (g[r] & (0x80 >> c)) ? ink : paper;
                if (screen[(y + r) * SCREEN_WIDTH + x + static_cast<int>(n) * 8 + c] != want)
                    return false;
            }
    }
    return true;
}

int status_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const HeadlessExit& e) {
        return e.status;
    }
    // Stands for a normal return, with no HeadlessExit thrown.
    return -1;
}

} // namespace screens_testing
