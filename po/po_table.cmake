# SPDX-License-Identifier: GPL-3.0-or-later
# Turns a .po file into a C++ table of its translated messages, for a program that has no
# gettext at run time (the Windows build):
#
#   cmake -DPO=ru.po -DOUT=messages_ru.cpp -DTABLE=RUSSIAN_MESSAGES -P po_table.cmake
#
# A .po file's strings are written as C string literals, so each one's pieces go into the
# table as they are, side by side, and the compiler joins them. Entries marked fuzzy, the
# header (the empty msgid) and untranslated messages are left out, as msgfmt leaves them out.
cmake_minimum_required(VERSION 3.25)
file(READ ${PO} text)
# A semicolon would part CMake's list of lines, and a square bracket would hold the parts
# together.
string(REPLACE ";" "@SEMICOLON@" text "${text}")
string(REPLACE "[" "@OPEN@" text "${text}")
string(REPLACE "]" "@CLOSE@" text "${text}")
string(REPLACE "\r" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
list(APPEND lines "") # the last entry ends as any other, at a blank line

set(rows "")
set(state "")
set(id "")
set(str "")
set(fuzzy OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^#,.*fuzzy")
    set(fuzzy ON)
  elseif(line MATCHES "^msgid (\".*\")$")
    set(state id)
    set(id "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^msgstr (\".*\")$")
    set(state str)
    set(str "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^(\".*\")$")
    if(state STREQUAL "id")
      string(APPEND id "\n     ${CMAKE_MATCH_1}")
    elseif(state STREQUAL "str")
      string(APPEND str "\n     ${CMAKE_MATCH_1}")
    endif()
  elseif(line MATCHES "^msgid_plural|^msgstr@OPEN@")
    message(FATAL_ERROR "${PO}: plural forms are not taken into the built-in table")
  elseif(line STREQUAL "" OR line MATCHES "^#")
    if(state STREQUAL "str" AND NOT id STREQUAL "\"\"" AND NOT str MATCHES "^\"\"$" AND NOT fuzzy)
      string(APPEND rows "    {${id},\n     ${str}},\n")
    endif()
    if(line STREQUAL "")
      set(fuzzy OFF)
    endif()
    set(state "")
  endif()
endforeach()
string(REPLACE "@SEMICOLON@" ";" rows "${rows}")
string(REPLACE "@OPEN@" "[" rows "${rows}")
string(REPLACE "@CLOSE@" "]" rows "${rows}")
get_filename_component(name ${PO} NAME)
file(CONFIGURE OUTPUT ${OUT} CONTENT "// Made from po/${name} by po/po_table.cmake: edit the .po file, not this.
#include \"po/translations.h\"

const TranslatedMessage @TABLE@[] = {
@rows@};
const size_t @TABLE@_COUNT = sizeof @TABLE@ / sizeof @TABLE@[0];
" @ONLY)
