// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the game's five modes, in the order of their numbers, as the journal's summary
// and its pages show them. The one list: the build writes the page renderer's copy from these
// lines (cmake/keyboard_tables.cmake reads them), so each stays a list of plain strings.
#pragma once

inline constexpr const char* MODE_NAMES_ENGLISH[5] = {"Russian letters", "Latin letters",
                                                      "Special symbols", "Russian, both cases",
                                                      "Latin, both cases"};
inline constexpr const char* MODE_NAMES_RUSSIAN[5] = {"Русские буквы", "Латинские буквы",
                                                      "Спец. символы", "Русские, обе высоты",
                                                      "Латинские, обе высоты"};
