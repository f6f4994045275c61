// SPDX-License-Identifier: GPL-3.0-or-later
// The report page: one HTML file with the summary, the renderer and its styles inside, for
// any browser, with no network.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The whole page for a summary of journal_summary; russian picks the page's language.
std::string report_page(const nlohmann::json& summary, bool russian);
