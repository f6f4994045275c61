// SPDX-License-Identifier: GPL-3.0-or-later
// The summary as text for the terminal (ktotam --stats), in Russian or in English.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Whether the locale asks for Russian texts (LC_ALL, else LC_MESSAGES, else LANG).
bool locale_is_russian();
// The summary of journal_summary as lines of text.
std::string stats_text(const nlohmann::json& summary, bool russian);
