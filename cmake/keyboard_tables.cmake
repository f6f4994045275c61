# SPDX-License-Identifier: GPL-3.0-or-later
# The built-in keyboard layouts and the mode names for the languages other than C++: the journal
# page's keyboards and mode names (progress.js) and the window test's keys are written from the
# game's own tables, platform/shared/keys.cpp and journal/mode_names.h, so a letter or a name is
# set in one place. The lines read are those of the tables' own form (their comments say so);
# a table this cannot read stops the configuration.

set(KEYBOARD_TABLE_FILES ${PROJECT_SOURCE_DIR}/platform/shared/keys.cpp
                         ${PROJECT_SOURCE_DIR}/journal/mode_names.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KEYBOARD_TABLE_FILES})

# The text of a file with the characters CMake's lists take for their own (; [ ]) stood in for,
# one list item a line.
function(keyboard_table_lines file out)
  file(READ ${file} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REGEX MATCHALL "[^\n]+" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(keyboard_table_unescape text out)
  string(REPLACE "<semicolon>" ";" text "${text}")
  string(REPLACE "<open>" "[" text "${text}")
  string(REPLACE "<close>" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A character of the C++ table as it is written there ('a', '\'', u'ф' or 0).
function(keyboard_table_char literal out)
  if(literal STREQUAL "0")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "^u?'\\\\?(.+)'$" "\\1" char "${literal}")
  set(${out} "${char}" PARENT_SCOPE)
endfunction()

# Sets KEY_RU_<code> and KEY_LAT_<code> (two characters each: alone, with Shift, or empty) for
# every key of the table with a character, KEY_LETTER_<code> to whether its Russian characters
# are letters, and KEY_CODES to their KeyboardEvent.code names.
macro(keyboard_table_read)
  keyboard_table_lines(${PROJECT_SOURCE_DIR}/platform/shared/keys.cpp key_lines)
  set(KEY_CODES "")
  set(char_re "(0|u?'[^']+'|'\\\\''|'\\\\\\\\')")
  foreach(line IN LISTS key_lines)
    if(line MATCHES "^    {[0-9]+, \"([A-Za-z0-9]+)\", ${char_re}, ${char_re}, (true|false), ${char_re}, ${char_re}},$")
      set(code ${CMAKE_MATCH_1})
      keyboard_table_char("${CMAKE_MATCH_2}" ru_lower)
      keyboard_table_char("${CMAKE_MATCH_3}" ru_upper)
      keyboard_table_char("${CMAKE_MATCH_5}" lat_lower)
      keyboard_table_char("${CMAKE_MATCH_6}" lat_upper)
      set(KEY_LETTER_${code} ${CMAKE_MATCH_4})
      set(KEY_RU_${code} "${ru_lower}${ru_upper}")
      set(KEY_LAT_${code} "${lat_lower}${lat_upper}")
      list(APPEND KEY_CODES ${code})
    endif()
  endforeach()
  # Every key of the boards has its two QWERTY characters, and 33 of them a Russian letter.
  foreach(code IN ITEMS KeyQ KeyA KeyZ Digit1 Semicolon Quote Slash Backslash Backquote)
    if(NOT DEFINED KEY_LAT_${code})
      message(FATAL_ERROR "cmake/keyboard_tables.cmake: no row for ${code} in platform/shared/keys.cpp")
    endif()
  endforeach()
endmacro()

# The keys of the page's boards, row by row, as they lie on the keyboard.
set(KEYBOARD_ROW_DIGITS Digit1 Digit2 Digit3 Digit4 Digit5 Digit6 Digit7 Digit8 Digit9 Digit0 Minus Equal)
set(KEYBOARD_ROW_TOP KeyQ KeyW KeyE KeyR KeyT KeyY KeyU KeyI KeyO KeyP BracketLeft BracketRight)
set(KEYBOARD_ROW_HOME KeyA KeyS KeyD KeyF KeyG KeyH KeyJ KeyK KeyL Semicolon Quote)
set(KEYBOARD_ROW_BOTTOM KeyZ KeyX KeyC KeyV KeyB KeyN KeyM Comma Period Slash)

# A JavaScript string literal of text.
function(keyboard_js_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "'" "\\'" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

# Writes text to file where it holds something else, so that what is built from it is not made
# again at each configuration.
function(keyboard_write file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

# One board's rows as JavaScript: each key its two characters, Russian ones (where the key has
# them) first when russian is set.
function(keyboard_js_rows russian indent out)
  set(rows "")
  foreach(row IN ITEMS DIGITS TOP HOME BOTTOM)
    set(codes ${KEYBOARD_ROW_${row}})
    if(NOT russian)
      if(row STREQUAL DIGITS)
        list(PREPEND codes Backquote)
      elseif(row STREQUAL TOP)
        list(APPEND codes Backslash)
      endif()
    endif()
    set(keys "")
    foreach(code IN LISTS codes)
      set(pair "${KEY_LAT_${code}}")
      if(russian AND NOT "${KEY_RU_${code}}" STREQUAL "")
        set(pair "${KEY_RU_${code}}")
      endif()
      keyboard_js_string("${pair}" literal)
      list(APPEND keys "${literal}")
    endforeach()
    list(JOIN keys ", " keys)
    list(APPEND rows "${indent}  <open>${keys}<close>")
  endforeach()
  list(JOIN rows ",\n" rows)
  keyboard_table_unescape("<open>\n${rows}\n${indent}<close>" rows)
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# The five names of one language from journal/mode_names.h, as JavaScript strings.
function(keyboard_js_modes array out)
  file(READ ${PROJECT_SOURCE_DIR}/journal/mode_names.h text)
  if(NOT text MATCHES "${array}\\[5\\] = {([^}]*)}")
    message(FATAL_ERROR "cmake/keyboard_tables.cmake: no ${array} in journal/mode_names.h")
  endif()
  string(REGEX MATCHALL "\"[^\"]*\"" names "${CMAKE_MATCH_1}")
  list(LENGTH names count)
  if(NOT count EQUAL 5)
    message(FATAL_ERROR "cmake/keyboard_tables.cmake: ${array} has ${count} names, not 5")
  endif()
  set(literals "")
  foreach(name IN LISTS names)
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" name "${name}")
    keyboard_js_string("${name}" literal)
    list(APPEND literals "${literal}")
  endforeach()
  list(JOIN literals ", " literals)
  set(${out} "${literals}" PARENT_SCOPE)
endfunction()

# Writes out, the renderer in with the build's tables put in its places: the layouts' rows,
# and each language's mode names.
function(keyboard_write_progress_js in out)
  keyboard_table_read()
  keyboard_js_rows(TRUE "    " jcuken)
  keyboard_js_rows(FALSE "    " qwerty)
  keyboard_js_modes(MODE_NAMES_ENGLISH english)
  keyboard_js_modes(MODE_NAMES_RUSSIAN russian)
  file(READ ${in} js)
  foreach(place IN ITEMS JCUKEN_ROWS QWERTY_ROWS MODE_NAMES_ENGLISH MODE_NAMES_RUSSIAN)
    string(FIND "${js}" "/* @${place}@ */" at)
    if(at LESS 0)
      message(FATAL_ERROR "cmake/keyboard_tables.cmake: ${in} has no place for ${place}")
    endif()
  endforeach()
  string(REPLACE "[/* @JCUKEN_ROWS@ */]" "${jcuken}" js "${js}")
  string(REPLACE "[/* @QWERTY_ROWS@ */]" "${qwerty}" js "${js}")
  string(REPLACE "[/* @MODE_NAMES_ENGLISH@ */]" "[${english}]" js "${js}")
  string(REPLACE "[/* @MODE_NAMES_RUSSIAN@ */]" "[${russian}]" js "${js}")
  keyboard_write(${out} "${js}")
endfunction()

# Writes out, a bash file for the window test: KEY_CODE, the KeyboardEvent.code name of the key
# each letter of either layout is printed on, capitals too.
function(keyboard_write_window_keys out)
  keyboard_table_read()
  set(entries "")
  foreach(code IN LISTS KEY_CODES)
    set(pairs "")
    if(KEY_LETTER_${code})
      list(APPEND pairs "${KEY_RU_${code}}")
    endif()
    if(code MATCHES "^Key")
      list(APPEND pairs "${KEY_LAT_${code}}")
    endif()
    foreach(pair IN LISTS pairs)
      # Two letters: of one byte each, or Russian ones of two (UTF-8).
      string(LENGTH "${pair}" length)
      math(EXPR size "${length} / 2")
      foreach(at IN ITEMS 0 ${size})
        string(SUBSTRING "${pair}" ${at} ${size} char)
        string(APPEND entries " [${char}]=${code}")
      endforeach()
    endforeach()
  endforeach()
  set(text "# Made by the build from platform/shared/keys.cpp (cmake/keyboard_tables.cmake).\n")
  string(APPEND text "# shellcheck disable=SC2034 # for the script that sources it\n")
  string(APPEND text "declare -A KEY_CODE=(${entries} )\n")
  keyboard_write(${out} "${text}")
endfunction()
