// SPDX-License-Identifier: GPL-3.0-or-later
// The window's sound through SDL's own drivers: the disk driver writes what would be played to
// a file, so a sound started is found there, sample for sample; a driver that is not there
// leaves the game silent, never stopped. Each case runs in a child process of its own, since
// the sound output is opened once a program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/scratch.h"

namespace {

// Runs body in a child process; its exit status.
int in_child(int (*body)()) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) std::_Exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

std::vector<int16_t> tone() {
    std::vector<int16_t> s(PLATFORM_SOUND_RATE / 5);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i % 50 < 25) ? 9000 : -9000);
    return s;
}

TEST(SdlSound, WhatIsPlayedReachesTheDevice) {
    std::string dir = make_scratch_dir();
    std::string file = dir + "/played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    int status = in_child([] {
        if (!platform_sound_open()) return 1;
        static const std::vector<int16_t> sound = tone();
        platform_sound_play(sound.data(), static_cast<uint32_t>(sound.size()), 0);
        // The disk driver writes as a device would play: give it the sound's length and more.
        usleep(600000);
        return 0;
    });
    ASSERT_EQ(status, 0) << "the disk driver did not open";
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<int16_t> heard(bytes.size() / 2);
    std::copy_n(bytes.data(), heard.size() * 2, reinterpret_cast<char*>(heard.data()));
    const std::vector<int16_t> sound = tone();
    auto at = std::search(heard.begin(), heard.end(), sound.begin(), sound.end());
    EXPECT_NE(at, heard.end()) << "the sound is not in what the device was given (" << heard.size()
                               << " samples)";
}

TEST(SdlSound, WithoutADeviceTheGameIsSilentAndGoesOn) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    int status = in_child([] {
        if (platform_sound_open()) return 1;
        static const std::vector<int16_t> sound = tone();
        platform_sound_play(sound.data(), static_cast<uint32_t>(sound.size()), 0);
        platform_sound_stop();
        return platform_sound_open() ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
}

} // namespace
