// SPDX-License-Identifier: GPL-3.0-or-later
// Names for the cases of parameterised tests that read well and stay the same from build to
// build: made from the case's own description, never from its bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The text with its letters and digits kept and every run of anything else one underscore.
inline std::string case_name(std::string_view text) {
    std::string name;
    for (char c : text) {
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (kept)
            name.push_back(c);
        else if (!name.empty() && name.back() != '_')
            name.push_back('_');
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "empty" : name;
}

// For INSTANTIATE_TEST_SUITE_P: a case named by its field `what`.
struct NamedByWhat {
    template <class Case> std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return case_name(info.param.what);
    }
};

// For INSTANTIATE_TEST_SUITE_P over key words: "key_8D".
struct NamedByKey {
    std::string operator()(const testing::TestParamInfo<uint16_t>& info) const {
        char name[16];
        std::snprintf(name, sizeof name, "key_%X", unsigned{info.param});
        return name;
    }
};
