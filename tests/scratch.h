// SPDX-License-Identifier: GPL-3.0-or-later
// Scratch folders for tests: a new one of our own for every call, under $TMPDIR (or /tmp), made
// by mkdtemp so that two runs of one test at once, or a link another user planted, never meet
// what a test writes.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <stdlib.h>

inline std::string make_scratch_dir(const char* prefix = "ktotam-test") {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder under " + pattern);
    return pattern;
}
