// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL backend under SDL's dummy video driver: real SDL events in, key words and pixels out.
#include "platform/platform.h"
#include "platform/png/png_write.h"
#include "platform/sdl/sdl_testing.h"
#include "platform/shared/keybuf.h"
#include "platform/shared/keys.h"
#include "tests/scratch.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class SdlBackend : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // No display and no session bus: SDL would otherwise talk to D-Bus, whose library
        // keeps buffers the leak checker reports.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::signal(SIGINT, SIG_DFL);
        static char name[] = "sdl_backend_test";
        PlatformOptions options;
        options.program = name;
        platform_start(options);
        platform_set_graphics_mode(true);
    }

    void SetUp() override {
        sdl_test_pump();
        keybuf_clear();
        platform_set_alphabet(PlatformAlphabet::System);
        set_russian(false);
    }

    // Every key word the events pushed so far put into the buffer.
    static std::vector<uint16_t> typed() {
        sdl_test_pump();
        std::vector<uint16_t> words;
        uint16_t word;
        while (keybuf_pop(&word)) words.push_back(word);
        return words;
    }

    // A key pressed and released, with the text the system's layout sends for it (if any).
    static void press(int key, unsigned mods = 0, const char* text = nullptr) {
        sdl_test_inject_key(key, mods, true);
        if (text) sdl_test_inject_text(text);
        sdl_test_inject_key(key, mods, false);
    }

    static bool russian() { return std::strstr(sdl_test_window_title(), "РУС") != nullptr; }

    static void set_russian(bool on) {
        if (russian() == on) return;
        press(KEY_USAGE_RCTRL);
        sdl_test_pump();
    }
};

using Words = std::vector<uint16_t>;

TEST_F(SdlBackend, TextArrivesAsCodePage866Characters) {
    struct Case {
        const char* utf8;
        Words words;
    } cases[] = {
        {"д", {0xA4}}, {"Ж", {0x86}}, {"а", {0xA0}},        {"я", {0xEF}},
        {"Ё", {0xF0}}, {"ё", {0xF1}}, {"a", {0x61}},        {"~", {0x7E}},
        {" ", {0x20}}, {"€", {}},     {"Дa", {0x84, 0x61}}, {"\xD0", {}},
    };
    for (const Case& c : cases) {
        sdl_test_inject_text(c.utf8);
        EXPECT_EQ(typed(), c.words) << c.utf8;
    }
}

TEST_F(SdlBackend, KeysWithoutTextGiveTheirBiosKeyWords) {
    struct Case {
        int key;
        unsigned mods;
        uint16_t word;
    } cases[] = {
        {KEY_USAGE_UP, 0, KEYWORD_UP},
        {KEY_USAGE_ENTER, 0, KEYWORD_ENTER},
        {KEY_USAGE_KP_ENTER, 0, KEYWORD_ENTER},
        {KEY_USAGE_F1, 0, KEYWORD_F1},
        {KEY_USAGE_F11, 0, KEYWORD_F11},
        {KEY_USAGE_KP_8, 0, KEYWORD_UP},
        {KEY_USAGE_PAUSE, TEST_MOD_CTRL, KEYWORD_CTRL_BREAK},
        {KEY_USAGE_A, TEST_MOD_CTRL, 0x01},
        {KEY_USAGE_L, TEST_MOD_CTRL | TEST_MOD_SHIFT, 0x0C},
    };
    for (const Case& c : cases) {
        press(c.key, c.mods);
        EXPECT_EQ(typed(), Words{c.word}) << "key " << c.key;
    }
}

TEST_F(SdlBackend, KeyThatTypesTextCountsOnce) {
    press(KEY_USAGE_A, 0, "a");
    press(KEY_USAGE_KP_8, TEST_MOD_NUM, "8");
    press(KEY_USAGE_ENTER);
    EXPECT_EQ(typed(), (Words{0x61, 0x38, KEYWORD_ENTER}));
    // Typematic repeat: each repeated press is one more key, as on the PC.
    sdl_test_inject_key(KEY_USAGE_A, 0, true);
    sdl_test_inject_text("a");
    sdl_test_inject_key(KEY_USAGE_A, 0, true, true);
    sdl_test_inject_text("a");
    sdl_test_inject_key(KEY_USAGE_A, 0, false);
    EXPECT_EQ(typed(), (Words{0x61, 0x61}));
}

TEST_F(SdlBackend, AltEnterNeverReachesTheGame) {
    press(KEY_USAGE_ENTER, TEST_MOD_ALT);
    press(KEY_USAGE_KP_ENTER, TEST_MOD_ALT);
    EXPECT_EQ(typed(), Words{}); // and the window is back out of full screen
}

// What could not be kept is shown in the title after the alphabet, and stays there as the
// alphabet changes.
TEST_F(SdlBackend, TheTitleShowsTheNoticeAfterTheAlphabet) {
    platform_notice("рекорд не сохранён");
    EXPECT_STREQ(sdl_test_window_title(), "Кто там? — LAT — рекорд не сохранён");
    press(KEY_USAGE_RCTRL);
    typed();
    EXPECT_STREQ(sdl_test_window_title(), "Кто там? — РУС — рекорд не сохранён");
    platform_notice("");
    EXPECT_STREQ(sdl_test_window_title(), "Кто там? — РУС");
    press(KEY_USAGE_RCTRL);
    typed();
}

TEST_F(SdlBackend, RightCtrlSwitchesTheBuiltInRussianLayout) {
    EXPECT_NE(std::strstr(sdl_test_window_title(), "LAT"), nullptr);
    press(KEY_USAGE_RCTRL);
    typed();
    ASSERT_TRUE(russian());
    // The system's layout is Latin: its text for these keys must give way to ЙЦУКЕН.
    struct Case {
        int key;
        unsigned mods;
        const char* systemText;
        uint16_t word;
    } cases[] = {
        {KEY_USAGE_F, 0, "f", 0xA0},                              // а
        {KEY_USAGE_F, TEST_MOD_SHIFT, "F", 0x80},                 // А
        {KEY_USAGE_F, TEST_MOD_CAPS, "F", 0x80},                  // А
        {KEY_USAGE_F, TEST_MOD_CAPS | TEST_MOD_SHIFT, "f", 0xA0}, // а
        {KEY_USAGE_Q, 0, "q", 0xA9},                              // й
        {KEY_USAGE_SEMICOLON, 0, ";", 0xA6},                      // ж
        {KEY_USAGE_GRAVE, TEST_MOD_SHIFT, "~", 0xF0},             // Ё
        {KEY_USAGE_SLASH, 0, "/", 0x2E},                          // .
        {KEY_USAGE_SLASH, TEST_MOD_SHIFT, "?", 0x2C},             // ,
        {KEY_USAGE_SLASH, TEST_MOD_CAPS, "/", 0x2E},              // Caps Lock leaves it
        {KEY_USAGE_UP, 0, nullptr, KEYWORD_UP},                   // no character: unchanged
        {KEY_USAGE_A, TEST_MOD_CTRL, nullptr, 0x01},              // Ctrl still gives codes
    };
    for (const Case& c : cases) {
        press(c.key, c.mods, c.systemText);
        EXPECT_EQ(typed(), Words{c.word}) << "key " << c.key << " mods " << c.mods;
    }
    // Right Ctrl held as a modifier for another key does not switch.
    sdl_test_inject_key(KEY_USAGE_RCTRL, 0, true);
    press(KEY_USAGE_F, TEST_MOD_CTRL);
    sdl_test_inject_key(KEY_USAGE_RCTRL, 0, false);
    EXPECT_EQ(typed(), Words{0x06});
    EXPECT_TRUE(russian());
    press(KEY_USAGE_RCTRL);
    press(KEY_USAGE_F, 0, "f");
    EXPECT_EQ(typed(), Words{0x66});
    EXPECT_NE(std::strstr(sdl_test_window_title(), "LAT"), nullptr);
    // The left Ctrl key switches nothing.
    press(KEY_USAGE_LCTRL);
    typed();
    EXPECT_FALSE(russian());
}

TEST_F(SdlBackend, TheTitleShowsTheGamesAlphabetAndTheKeysGiveItsLetters) {
    platform_set_alphabet(PlatformAlphabet::Russian);
    EXPECT_TRUE(russian()) << sdl_test_window_title();
    press(KEY_USAGE_F, 0, "f");
    EXPECT_EQ(typed(), Words{0xA0}) << "а, the letter on the key, without right Ctrl";
    platform_set_alphabet(PlatformAlphabet::Latin);
    EXPECT_NE(std::strstr(sdl_test_window_title(), "LAT"), nullptr);
    press(KEY_USAGE_F, 0, "f");
    EXPECT_EQ(typed(), Words{'f'});
    press(KEY_USAGE_RCTRL); // the player's own turn to the other alphabet
    press(KEY_USAGE_F, 0, "f");
    EXPECT_EQ(typed(), Words{0xA0});
    EXPECT_TRUE(russian());
    platform_set_alphabet(PlatformAlphabet::System);
    EXPECT_FALSE(russian()) << "the system's Latin layout again";
}

TEST_F(SdlBackend, WindowShowsThePictureThroughTheDacAt4To3) {
    uint8_t dac[PLATFORM_DAC_BYTES] = {};
    dac[3] = 63, dac[4] = 32, dac[5] = 0x40 | 1; // above 63: only the low 6 bits count
    dac[6] = 10, dac[7] = 20, dac[8] = 30;
    platform_write_dac(dac);
    uint8_t back[PLATFORM_DAC_BYTES];
    platform_read_dac(back);
    EXPECT_EQ(back[5], 1);
    uint8_t* screen = platform_display();
    std::memset(screen, 0, PLATFORM_PIXELS);
    screen[0] = 1;                          // top left
    screen[PLATFORM_PIXELS - 1] = 2;        // bottom right
    screen[100 * PLATFORM_WIDTH + 160] = 1; // the middle
    platform_sleep(20);
    std::vector<uint32_t> pixels(2048 * 2048);
    int w = 0, h = 0;
    ASSERT_TRUE(sdl_test_read_window(pixels.data(), static_cast<int>(pixels.size()), &w, &h));
    // The largest whole multiple of 320x240 that fits, centred.
    int scale = std::min(w / PLATFORM_WIDTH, h / 240);
    ASSERT_GE(scale, 2);
    int left = (w - PLATFORM_WIDTH * scale) / 2, top = (h - 240 * scale) / 2;
    auto at = [&](int x, int y) {
        return pixels[static_cast<size_t>(top + y) * w + left + x] & 0xFFFFFF;
    };
    auto rgb = [](uint8_t r, uint8_t g, uint8_t b) {
        return uint32_t{platform_dac_to_8bit(r)} << 16 | uint32_t{platform_dac_to_8bit(g)} << 8 |
               platform_dac_to_8bit(b);
    };
    const uint32_t one = rgb(63, 32, 1), two = rgb(10, 20, 30);
    EXPECT_EQ(at(0, 0), one);
    EXPECT_EQ(at(scale - 1, 0), one);
    EXPECT_EQ(at(scale, 0), 0u) << "a pixel is " << scale << " wide, sharp";
    int right = PLATFORM_WIDTH * scale - 1, bottom = 240 * scale - 1;
    EXPECT_EQ(at(right, bottom), two);
    EXPECT_EQ(at(right - scale, bottom), 0u);
    if (left > 0) {
        EXPECT_EQ(at(-1, 0), 0u) << "bars in entry 0's colour, black here";
    }
    // A pixel is 1.2 times as tall as it is wide: row 100 starts at 120 * scale.
    EXPECT_EQ(at(160 * scale, 120 * scale + 1), one);
    EXPECT_EQ(at(160 * scale, 120 * scale - 2), 0u);
}

TEST_F(SdlBackend, WindowIsRedrawnOnlyWhenThePictureChanges) {
    uint8_t* screen = platform_display();
    screen[5] ^= 0xFF;
    platform_sleep(20);
    int before = sdl_test_present_count();
    platform_sleep(100);
    uint16_t word;
    for (int i = 0; i < 1000; ++i) platform_key_peek(&word);
    EXPECT_EQ(sdl_test_present_count(), before) << "nothing changed, nothing to redraw";
    screen[5] ^= 0xFF;
    platform_sleep(20);
    EXPECT_EQ(sdl_test_present_count(), before + 1);
    uint8_t dac[PLATFORM_DAC_BYTES];
    platform_read_dac(dac);
    dac[0] ^= 1;
    platform_write_dac(dac);
    platform_sleep(20);
    EXPECT_EQ(sdl_test_present_count(), before + 2) << "a palette change is a change";
    // A picture that changes all the time is redrawn at most once a retrace period.
    uint64_t start = platform_ms();
    int first = sdl_test_present_count();
    for (int i = 0; i < 4000; ++i) {
        ++screen[7];
        platform_key_peek(&word);
    }
    uint64_t elapsed = platform_ms() - start;
    EXPECT_LE(sdl_test_present_count() - first, static_cast<int>(elapsed * 70 / 1000) + 2);
    EXPECT_GT(sdl_test_present_count(), first);
}

TEST_F(SdlBackend, CtrlCInTheTerminalIsLeftAlone) {
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL) << "SDL must not turn SIGINT into a quit";
}

TEST_F(SdlBackend, SigtermEndsTheProgramCleanly) {
    EXPECT_EXIT(
        {
            std::raise(SIGTERM);
            platform_ms();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SdlBackend, ClosingTheWindowEndsTheProgramCleanly) {
    EXPECT_EXIT(
        {
            sdl_test_inject_quit();
            platform_sleep(10);
        },
        ::testing::ExitedWithCode(0), "");
}

// The data files are looked for in the current directory, beside the program, in the data
// directory beside the program, then in the installed data directory.
TEST(SdlDataPath, LooksInTheCurrentDirectoryThenBesideTheProgram) {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    std::string exeDir(exe, std::strrchr(exe, '/'));
    std::string name = "ktotam-path-test-" + std::to_string(getpid()) + ".pic";
    std::string work = make_scratch_dir("ktotam-cwd");
    char oldCwd[4096];
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(work.c_str()), 0);
    std::string dataDir = exeDir + "/data";
    bool madeDataDir = mkdir(dataDir.c_str(), 0755) == 0;
    auto touch = [](const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr) << path;
        std::fclose(f);
    };
    std::string inCwd = name, beside = exeDir + "/" + name, inData = dataDir + "/" + name;
    touch(inCwd);
    touch(beside);
    touch(inData);
    char buf[4096];
    auto lookup = [&] { return std::string(platform_data_path(name.c_str(), buf, sizeof buf)); };
    EXPECT_EQ(lookup(), inCwd);
    std::remove(inCwd.c_str());
    EXPECT_EQ(lookup(), beside);
    std::remove(beside.c_str());
    EXPECT_EQ(lookup(), inData);
    std::remove(inData.c_str());
    EXPECT_EQ(lookup(), name) << "nothing found: the bare name, so the open fails";
    char tiny[4];
    EXPECT_STREQ(platform_data_path(name.c_str(), tiny, sizeof tiny), "")
        << "never cut to another file's name: an empty one, which opens nothing";
    if (madeDataDir) rmdir(dataDir.c_str());
    EXPECT_EQ(chdir(oldCwd), 0);
    rmdir(work.c_str());
}

} // namespace

// The window and the snapshots of the headless backend show a DAC value as the same RGB.
TEST_F(SdlBackend, WindowAndSnapshotsShowEveryDacValueAlike) {
    uint8_t dac[PLATFORM_DAC_BYTES];
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) dac[3 * i + k] = static_cast<uint8_t>((i + 21 * k) % 64);
    platform_write_dac(dac);
    uint8_t* screen = platform_display();
    for (int i = 0; i < PLATFORM_PIXELS; ++i) screen[i] = static_cast<uint8_t>(i % 256);
    platform_sleep(20);
    std::vector<uint32_t> pixels(2048 * 2048);
    int w = 0, h = 0;
    ASSERT_TRUE(sdl_test_read_window(pixels.data(), static_cast<int>(pixels.size()), &w, &h));
    int scale = std::min(w / PLATFORM_WIDTH, h / 240);
    int left = (w - PLATFORM_WIDTH * scale) / 2, top = (h - 240 * scale) / 2;

    std::string path = testing::TempDir() + "dac_snapshot.png";
    ASSERT_TRUE(png_write_indexed(path.c_str(), screen, PLATFORM_WIDTH, PLATFORM_HEIGHT, dac));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> snap(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, snap.data(), 0, nullptr));
    std::remove(path.c_str());

    for (int x = 0; x < 256; ++x) {
        uint32_t window = pixels[static_cast<size_t>(top) * w + left + x * scale] & 0xFFFFFF;
        const uint8_t* p = &snap[static_cast<size_t>(x) * 3];
        uint32_t snapshot = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        EXPECT_EQ(window, snapshot) << "palette entry " << x;
    }
}

// Around the picture the window shows the border colour (palette entry 0 unless the program
// picks another), as the VGA's overscan did: never a fixed black.
TEST_F(SdlBackend, BarsAroundThePictureShowTheBorderColour) {
    uint8_t dac[PLATFORM_DAC_BYTES] = {};
    dac[0] = 10, dac[1] = 20, dac[2] = 40;
    dac[15] = 63, dac[16] = 0, dac[17] = 63;
    dac[21] = 63, dac[22] = 63, dac[23] = 0;
    platform_write_dac(dac);
    std::memset(platform_display(), 7, PLATFORM_PIXELS);
    sdl_test_set_window_size(1000, 760); // 3x with bars on every side
    platform_sleep(20);
    std::vector<uint32_t> pixels(2048 * 2048);
    int w = 0, h = 0;
    ASSERT_TRUE(sdl_test_read_window(pixels.data(), static_cast<int>(pixels.size()), &w, &h));
    auto corner = [&] { return pixels[0] & 0xFFFFFF; };
    auto colour = [](const uint8_t* c) {
        return uint32_t{platform_dac_to_8bit(c[0])} << 16 |
               uint32_t{platform_dac_to_8bit(c[1])} << 8 | platform_dac_to_8bit(c[2]);
    };
    EXPECT_EQ(corner(), colour(dac)) << "entry 0";
    EXPECT_EQ(pixels[static_cast<size_t>(h / 2) * w + w / 2] & 0xFFFFFF, colour(dac + 21))
        << "the picture";
    platform_set_border(5);
    platform_sleep(20);
    ASSERT_TRUE(sdl_test_read_window(pixels.data(), static_cast<int>(pixels.size()), &w, &h));
    EXPECT_EQ(corner(), colour(dac + 15)) << "entry 5";
    platform_set_border(0);
    sdl_test_set_window_size(960, 720);
    platform_sleep(20);
}

namespace {

// The picture every present path must show alike: all 256 colours, sharp single-pixel detail
// at the edges, and a border colour that is not black.
void draw_test_picture() {
    uint8_t dac[PLATFORM_DAC_BYTES];
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) dac[3 * i + k] = static_cast<uint8_t>((i * 5 + 17 * k) % 64);
    dac[0] = 12, dac[1] = 30, dac[2] = 50;
    platform_write_dac(dac);
    uint8_t* screen = platform_display();
    for (int y = 0; y < PLATFORM_HEIGHT; ++y)
        for (int x = 0; x < PLATFORM_WIDTH; ++x)
            screen[y * PLATFORM_WIDTH + x] =
                static_cast<uint8_t>(y < 8 || x < 8 ? (x + y) % 2 * 255 : (x * 3 + y * 7) % 256);
}

std::vector<uint32_t> window_pixels(int* w, int* h) {
    std::vector<uint32_t> pixels(2048 * 2048);
    if (!sdl_test_read_window(pixels.data(), static_cast<int>(pixels.size()), w, h)) return {};
    pixels.resize(static_cast<size_t>(*w) * static_cast<size_t>(*h));
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// Opens the window anew on the given present path.
void reopen_on(const char* path) {
    setenv("KTOTAM_PRESENT", path, 1);
    platform_set_graphics_mode(false);
    platform_set_graphics_mode(true);
    unsetenv("KTOTAM_PRESENT");
}

} // namespace

// SDL's renderer (software here, with no GPU) and the backend's own scaling into the window
// surface show the same pixels at every size, bars and border included.
TEST_F(SdlBackend, BothPresentPathsShowTheSamePixels) {
    const int sizes[][2] = {{960, 720}, {1000, 760}, {320, 240}, {641, 481}, {1280, 700}};
    for (const auto& size : sizes) {
        std::vector<uint32_t> shown[2];
        const char* paths[] = {"renderer", "surface"};
        for (int i = 0; i < 2; ++i) {
            reopen_on(paths[i]);
            ASSERT_STREQ(sdl_test_present_path(), paths[i]);
            sdl_test_set_window_size(size[0], size[1]);
            draw_test_picture();
            platform_sleep(20);
            int w = 0, h = 0;
            shown[i] = window_pixels(&w, &h);
            ASSERT_EQ(w, size[0]);
            ASSERT_EQ(h, size[1]);
        }
        size_t first = 0;
        while (first < shown[0].size() && shown[0][first] == shown[1][first]) ++first;
        EXPECT_EQ(first, shown[0].size()) << size[0] << "x" << size[1] << ": first difference at x "
                                          << first % size[0] << " y " << first / size[0];
    }
    reopen_on("surface");
    sdl_test_set_window_size(960, 720);
}

// The helpers' strip under the picture: both present paths show it alike, below the picture
// at the picture's own whole-number scales, and a change to the strip alone is shown.
TEST_F(SdlBackend, TheStripShowsUnderThePictureOnBothPaths) {
    platform_show_strip(true);
    uint8_t* strip = platform_strip();
    auto paint = [strip](int seed) {
        for (int i = 0; i < PLATFORM_STRIP_BYTES; ++i) strip[i] = static_cast<uint8_t>(i * seed);
    };
    auto strip_colour = [strip](int x, int y) {
        const uint8_t* c = strip + (y * PLATFORM_WIDTH + x) * 3;
        return uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
    };
    const struct {
        int w, h, scale, left, top; // the window, and the frame's scale and corner in it
    } sizes[] = {{960, 720, 3, 0, 0}, {1920, 1080, 4, 320, 60}, {641, 481, 2, 0, 0}};
    for (const auto& size : sizes) {
        std::vector<uint32_t> shown[2];
        const char* paths[] = {"renderer", "surface"};
        for (int i = 0; i < 2; ++i) {
            reopen_on(paths[i]);
            sdl_test_set_window_size(size.w, size.h);
            draw_test_picture();
            paint(7);
            platform_sleep(20);
            paint(13); // the strip alone changes
            platform_sleep(20);
            int w = 0, h = 0;
            shown[i] = window_pixels(&w, &h);
            ASSERT_EQ(w, size.w);
            ASSERT_EQ(h, size.h);
        }
        EXPECT_TRUE(shown[0] == shown[1]) << size.w << "x" << size.h << ": the paths differ";
        int bad = 0;
        for (int y = 0; y < PLATFORM_STRIP_HEIGHT; ++y)
            for (int x = 0; x < PLATFORM_WIDTH; ++x)
                for (int k = 0; k < size.scale * size.scale; ++k) {
                    int ox = size.left + x * size.scale + k % size.scale;
                    int oy = size.top + (PLATFORM_HEIGHT + y) * size.scale + k / size.scale;
                    bad += shown[1][static_cast<size_t>(oy) * size.w + ox] != strip_colour(x, y);
                }
        EXPECT_EQ(bad, 0) << size.w << "x" << size.h << ": strip pixels not shown where they go";
    }
    platform_show_strip(false);
    reopen_on("surface");
    sdl_test_set_window_size(960, 720);
}

// Where OpenGL can only be software (here: no display at all) the window surface is chosen.
TEST_F(SdlBackend, WithoutAGpuTheWindowSurfaceIsChosen) {
    platform_set_graphics_mode(false);
    platform_set_graphics_mode(true);
    EXPECT_STREQ(sdl_test_present_path(), "surface");
}

// The surface path redraws only the rows that changed: what it shows after a change on one
// row must be what a whole redraw of the same picture shows.
TEST_F(SdlBackend, AChangeOnOneRowShowsAsAWholeRedrawWould) {
    draw_test_picture();
    platform_sleep(20);
    int w = 0, h = 0;
    std::vector<uint32_t> before = window_pixels(&w, &h);
    uint8_t* screen = platform_display();
    for (int x = 100; x < 140; ++x) screen[57 * PLATFORM_WIDTH + x] ^= 0x55;
    platform_sleep(20);
    std::vector<uint32_t> after = window_pixels(&w, &h);
    sdl_test_set_window_size(w, h); // the same size: a whole redraw
    platform_sleep(20);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, window_pixels(&w, &h));
}

// A palette step redraws only the rows that show the entries it recolours, and the border only
// when its colour changed: what the window shows after each step must be what a whole redraw
// of the same picture shows, in a window with bars on every side.
TEST_F(SdlBackend, APaletteStepShowsAsAWholeRedrawWould) {
    auto step = [](std::initializer_list<int> entries) {
        uint8_t dac[PLATFORM_DAC_BYTES];
        platform_read_dac(dac);
        for (int e : entries) dac[3 * e + 1] = static_cast<uint8_t>((dac[3 * e + 1] + 9) % 64);
        platform_write_dac(dac);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"an entry of the checkerboard's edge (255)", [&] { step({255}); }},
        {"an entry the inner rows show (100)", [&] { step({100}); }},
        {"entry 0, the border's and the edge's", [&] { step({0}); }},
        {"every entry, as a fade steps",
         [] {
             uint8_t dac[PLATFORM_DAC_BYTES];
             platform_read_dac(dac);
             for (uint8_t& c : dac) c = static_cast<uint8_t>(c / 2);
             platform_write_dac(dac);
         }},
        {"the border moved to entry 100", [] { platform_set_border(100); }},
        {"the border's entry 100 recoloured", [&] { step({100}); }},
        {"the border back on entry 0", [] { platform_set_border(0); }},
    };
    sdl_test_set_window_size(1000, 760);
    draw_test_picture();
    platform_sleep(20);
    int w = 0, h = 0;
    for (const Case& c : cases) {
        std::vector<uint32_t> before = window_pixels(&w, &h);
        c.change();
        platform_sleep(20);
        std::vector<uint32_t> after = window_pixels(&w, &h);
        sdl_test_set_window_size(1000, 760); // the same size: a whole redraw
        platform_sleep(20);
        EXPECT_NE(after, before) << c.what;
        EXPECT_EQ(after, window_pixels(&w, &h)) << c.what;
    }
    sdl_test_set_window_size(960, 720);
}

// The window never gets smaller than the picture at 1x with the VGA's shape.
TEST_F(SdlBackend, WindowKeepsAMinimumSizeOf320By240) {
    sdl_test_set_window_size(200, 100);
    int w = 0, h = 0;
    sdl_test_window_size(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    sdl_test_set_window_size(960, 720);
}

// pace_frame waits for a tick, then reads the tick once more: that read must not wait for
// the next one, or every frame would last a tick longer.
TEST_F(SdlBackend, PacedFramesAreThreeTicksApart) {
    auto ticks = [] { return static_cast<int64_t>(platform_ms() * 182 / 10000); };
    int64_t last = ticks();
    for (int frame = 0; frame < 3; ++frame) {
        while (ticks() < last + 3) {
        }
        int64_t now = ticks();
        EXPECT_EQ(now, last + 3) << "frame " << frame;
        last = now;
    }
}

// Every wake-up costs processor time, the window system's too: a wait for a moment (a retrace,
// a tick of the game's clock, a delay) sleeps once, to that moment, or once for each step of
// the longest sleep (100 ms) on a long delay.
TEST_F(SdlBackend, AWaitForAMomentSleepsOnce) {
    auto sleeps = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return static_cast<long>(usage.ru_nvcsw);
    };
    struct Case {
        const char* what;
        int waits, sleepsEach;
        void (*wait)();
    } cases[] = {
        {"retrace", 20, 1, [] { platform_wait_retrace(); }},
        {"delay of 5 ms", 10, 1, [] { platform_sleep(5); }},
        {"delay of 250 ms", 2, 3, [] { platform_sleep(250); }},
    };
    // (A page fault or the like may block once or twice, too.)
    for (const Case& c : cases) {
        c.wait(); // the first one starts anywhere in its period
        long before = sleeps();
        for (int i = 0; i < c.waits; ++i) c.wait();
        long slept = sleeps() - before;
        EXPECT_GE(slept, c.waits * c.sleepsEach) << c.what;
        EXPECT_LE(slept, c.waits * c.sleepsEach + 2) << c.what;
    }
    // A busy loop of clock reads, as pace_frame makes, sleeps once a tick.
    auto ticks = [] { return static_cast<int64_t>(platform_ms() * 182 / 10000); };
    int64_t last = ticks();
    while (ticks() < last + 1) {
    }
    long before = sleeps();
    last = ticks();
    while (ticks() < last + 6) {
    }
    EXPECT_GE(sleeps() - before, 6);
    EXPECT_LE(sleeps() - before, 6 + 2);
}
