// SPDX-License-Identifier: GPL-3.0-or-later
// Scratch folders for tests: a new one of our own for every call, under $TMPDIR (or /tmp), made
// by mkdtemp so that two runs of one test at once, or a link another user planted, never meet
// what a test writes.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <stdlib.h>

#ifdef _WIN32
// Windows has no mkdtemp: a folder of a random name under the user's temporary folder, made
// only where nothing of that name is.
#include <filesystem>
#include <random>

inline std::string make_scratch_dir(const char* prefix = "ktotam-test") {
    std::random_device noise;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path dir = base / (std::string(prefix) + "-" + std::to_string(noise()));
        if (std::filesystem::create_directory(dir)) return dir.string();
    }
    throw std::runtime_error("cannot make a scratch folder under " + base.string());
}
#else
inline std::string make_scratch_dir(const char* prefix = "ktotam-test") {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder under " + pattern);
    return pattern;
}
#endif
