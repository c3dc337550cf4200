# Writes the Debian documentation files of the package from the repository's
# own sources: the machine-readable copyright file from LICENSE, and the
# changelog compressed as Debian wants it.
#
#   cmake -DLICENSE=<LICENSE> -DCOPYRIGHT=<out> -DHOMEPAGE=<url>
#         -DCHANGELOG=<changelog> -DCHANGELOG_GZ=<out.gz> -DGZIP=<gzip>
#         -DPACKAGE=<name> -DVERSION=<v> -DRELEASE_DATE=<yyyy-mm-dd>
#         [-DLGPL_FILES=<pattern> -DLGPL_SOURCE=<file>]
#         -P generate_package_docs.cmake
# LGPL_FILES names files under the LGPL 2.1 or later instead of these terms
# (the fwupd plugin's folder); their copyright line is LGPL_SOURCE's.
cmake_minimum_required(VERSION 3.25)

foreach(var LICENSE COPYRIGHT HOMEPAGE CHANGELOG CHANGELOG_GZ GZIP PACKAGE VERSION RELEASE_DATE)
  if(NOT ${var})
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: -D${var}=... missing")
  endif()
endforeach()

# LICENSE: a title, the copyright line, the MIT terms ending with the
# disclaimer's "SOFTWARE.", then a note on what the terms cover.
file(READ "${LICENSE}" license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([0-9, -]+[0-9]) ([^\n]+)\n")
  message(FATAL_ERROR "${LICENSE}: no 'Copyright (c) <years> <holder>' line")
endif()
set(copyright_line "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
string(FIND "${license}" "Permission is hereby granted" start)
string(FIND "${license}" "THE SOFTWARE IS PROVIDED \"AS IS\"" disclaimer)
if(start LESS 0 OR disclaimer LESS start)
  message(FATAL_ERROR "${LICENSE}: not the MIT terms")
endif()
string(SUBSTRING "${license}" ${disclaimer} -1 rest)
string(FIND "${rest}" "SOFTWARE.\n" end)
if(end LESS 0)
  message(FATAL_ERROR "${LICENSE}: the disclaimer does not end with 'SOFTWARE.'")
endif()
math(EXPR length "${disclaimer} + ${end} + 9 - ${start}")
string(SUBSTRING "${license}" ${start} ${length} terms)
math(EXPR after "${start} + ${length}")
string(SUBSTRING "${license}" ${after} -1 note)
string(STRIP "${note}" note)

# Continuation lines of a control field: indented, empty lines as " .".
function(continuation text out)
  # CMake lists split on ';': park them while splitting into lines.
  string(REPLACE ";" "@SEMICOLON@" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(result "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      string(APPEND result " .\n")
    else()
      string(APPEND result " ${line}\n")
    endif()
  endforeach()
  string(REPLACE "@SEMICOLON@" ";" result "${result}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The newest changelog entry must name the version being built and the
# release date the AppStream data announces.
file(STRINGS "${CHANGELOG}" head LIMIT_COUNT 1)
string(REPLACE "." "\\." version_re "${VERSION}")
if(NOT head MATCHES "^${PACKAGE} \\(${version_re}\\) ")
  message(FATAL_ERROR "${CHANGELOG}: the first entry is not '${PACKAGE} (${VERSION})': ${head}")
endif()
file(STRINGS "${CHANGELOG}" trailers REGEX "^ -- ")
if(NOT trailers)
  message(FATAL_ERROR "${CHANGELOG}: no ' -- <maintainer>  <date>' line")
endif()
list(GET trailers 0 trailer)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT RELEASE_DATE MATCHES "^([0-9]+)-([0-9]+)-([0-9]+)$")
  message(FATAL_ERROR "RELEASE_DATE '${RELEASE_DATE}' is not yyyy-mm-dd")
endif()
set(year ${CMAKE_MATCH_1})
math(EXPR month "${CMAKE_MATCH_2} - 1")
math(EXPR day "${CMAKE_MATCH_3}")
list(GET months ${month} month)
if(NOT trailer MATCHES ">  [A-Z][a-z][a-z], 0?${day} ${month} ${year} ")
  message(FATAL_ERROR "${CHANGELOG}: the first entry is not dated ${RELEASE_DATE}: ${trailer}")
endif()

continuation("${terms}" terms_field)
set(comment_field "")
if(note)
  continuation("${note}" note_lines)
  set(comment_field "Comment:\n${note_lines}")
endif()
set(lgpl_files_field "")
set(lgpl_field "")
if(LGPL_FILES)
  file(STRINGS "${LGPL_SOURCE}" lgpl_copyright REGEX "^ \\* Copyright [0-9]" LIMIT_COUNT 1)
  if(NOT lgpl_copyright MATCHES "^ \\* Copyright ([0-9].*)$")
    message(FATAL_ERROR "${LGPL_SOURCE}: no ' * Copyright <years> <holder>' line")
  endif()
  set(lgpl_files_field
      "Files: ${LGPL_FILES}\nCopyright: ${CMAKE_MATCH_1}\nLicense: LGPL-2.1+\n\n")
  string(CONCAT lgpl_field
      "\nLicense: LGPL-2.1+\n"
      " This library is free software; you can redistribute it and/or modify it\n"
      " under the terms of the GNU Lesser General Public License as published by\n"
      " the Free Software Foundation; either version 2.1 of the License, or (at\n"
      " your option) any later version.\n"
      " .\n"
      " On Debian systems, the complete text of the GNU Lesser General Public\n"
      " License version 2.1 can be found in \"/usr/share/common-licenses/LGPL-2.1\".\n")
endif()
# "Expat" is Debian's name for these MIT terms.
file(WRITE "${COPYRIGHT}"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PACKAGE}\n"
     "Source: ${HOMEPAGE}\n\n"
     "Files: *\n"
     "Copyright: ${copyright_line}\n"
     "License: Expat\n"
     "${comment_field}\n"
     "${lgpl_files_field}"
     "License: Expat\n"
     "${terms_field}"
     "${lgpl_field}")

# -9 as Debian policy asks; -n leaves out the name and time stamp, so the
# package does not change with the checkout's file times.
execute_process(COMMAND "${GZIP}" -9 -n -c "${CHANGELOG}" OUTPUT_FILE "${CHANGELOG_GZ}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GZIP} failed on ${CHANGELOG}")
endif()

# The RPM's %changelog from the same entries, newest first as there:
#   * Wed Dec 16 2026 Name <mail> - 1.0.1.6-1
#   - First release: ...
#     its continuation
# Only when -DRPM_CHANGELOG=<out> (and -DRPM_RELEASE=<release>) are given.
if(RPM_CHANGELOG)
  if(NOT RPM_RELEASE)
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: -DRPM_RELEASE=... missing")
  endif()
  file(STRINGS "${CHANGELOG}" lines)
  set(rpm_changelog "")
  set(items "")
  set(entry_version "")
  foreach(line IN LISTS lines)
    # A spec reads % as a macro's start.
    string(REPLACE "%" "%%" line "${line}")
    if(line MATCHES "^${PACKAGE} \\(([^)]+)\\) ")
      set(entry_version "${CMAKE_MATCH_1}")
      set(items "")
    elseif(line MATCHES "^  \\* (.*)$")
      string(APPEND items "- ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    +(.*)$")
      string(APPEND items "  ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), 0?([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      if(entry_version STREQUAL "")
        message(FATAL_ERROR "${CHANGELOG}: a trailer without its entry: ${line}")
      endif()
      if(NOT rpm_changelog STREQUAL "")
        string(APPEND rpm_changelog "\n")
      endif()
      string(APPEND rpm_changelog
             "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} "
             "${CMAKE_MATCH_1} - ${entry_version}-${RPM_RELEASE}\n${items}")
      set(entry_version "")
    endif()
  endforeach()
  file(WRITE "${RPM_CHANGELOG}" "${rpm_changelog}")
endif()
