# The one reader of devices/supported_devices.def for the CMake generators
# (the udev rule, the device lists, the fwupd quirk file and metainfo); the
# C++ tables read it through the preprocessor. Anything it does not
# understand is an error: a line skipped here would silently leave a device
# without access, or without its fwupd quirk.
#
# zorvik_read_device_table(<def> <rows var> <entry code var>)
#   <rows var>: one "TABLE|vid|pid|dcdu|boot|mi" per entry, in table order:
#     TABLE is MOUSE or DONGLE, vid and pid four lower-case hexadecimal
#     digits (sysfs spelling), dcdu and boot 0 or 1, mi the interface number
#     (0: any).
#   <entry code var>: the 23DG entry code as "0x" and four upper-case
#     hexadecimal digits, or empty when the table has none.
# A table with no entry, or with two entry codes, is refused.

# Turns "0x3A1F" into "3a1f"; fails on anything else.
function(zorvik_device_table_hex16 def value out)
  if(NOT value MATCHES "^0[xX]([0-9a-fA-F]+)$")
    message(FATAL_ERROR "${def}: '${value}' is not a hexadecimal 16-bit value")
  endif()
  set(digits "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^0+" "" digits "${digits}")
  string(LENGTH "${digits}" length)
  if(length GREATER 4)
    message(FATAL_ERROR "${def}: '${value}' does not fit in 16 bits")
  endif()
  while(length LESS 4)
    string(PREPEND digits "0")
    math(EXPR length "${length} + 1")
  endwhile()
  string(TOLOWER "${digits}" digits)
  set(${out} "${digits}" PARENT_SCOPE)
endfunction()

function(zorvik_read_device_table def rows_out entry_code_out)
  file(READ "${def}" text)
  # CMake lists split on ';': park them until comments are gone.
  string(REPLACE ";" "@SEMICOLON@" text "${text}")
  # Block comments may span lines; the preprocessor drops them, so do we.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(rows "")
  set(entry_code "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "//.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line MATCHES "@SEMICOLON@")
      message(FATAL_ERROR "${def}:${number}: unexpected ';'")
    endif()
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^ZORVIK_ENTRY_CODE\\(([^)]*)\\)$")
      if(NOT entry_code STREQUAL "")
        message(FATAL_ERROR "${def}:${number}: a second entry code: ${line}")
      endif()
      string(STRIP "${CMAKE_MATCH_1}" code)
      zorvik_device_table_hex16("${def}:${number}" "${code}" code)
      string(TOUPPER "${code}" code)
      set(entry_code "0x${code}")
      continue()
    endif()
    if(NOT line MATCHES "^ZORVIK_DEVICE\\(([^)]*)\\)$")
      message(FATAL_ERROR "${def}:${number}: not a table entry: ${line}")
    endif()
    string(REPLACE "," ";" args "${CMAKE_MATCH_1}")
    list(TRANSFORM args STRIP)
    list(LENGTH args argc)
    if(NOT argc EQUAL 6)
      message(FATAL_ERROR "${def}:${number}: expected 6 values, got ${argc}: ${line}")
    endif()
    list(GET args 0 table)
    list(GET args 1 vid)
    list(GET args 2 pid)
    list(GET args 3 dcdu)
    list(GET args 4 boot)
    list(GET args 5 mi)
    if(NOT table MATCHES "^(MOUSE|DONGLE)$" OR NOT dcdu MATCHES "^[01]$" OR NOT boot MATCHES "^[01]$"
       OR NOT mi MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${def}:${number}: bad values: ${line}")
    endif()
    zorvik_device_table_hex16("${def}:${number}" "${vid}" vid)
    zorvik_device_table_hex16("${def}:${number}" "${pid}" pid)
    list(APPEND rows "${table}|${vid}|${pid}|${dcdu}|${boot}|${mi}")
  endforeach()

  if(NOT rows)
    message(FATAL_ERROR "${def}: no table entries")
  endif()
  set(${rows_out} "${rows}" PARENT_SCOPE)
  set(${entry_code_out} "${entry_code}" PARENT_SCOPE)
endfunction()

# zorvik_device_table_fields(<row>): sets table, vid, pid, dcdu, boot and mi
# in the caller's scope from one row of zorvik_read_device_table.
macro(zorvik_device_table_fields row)
  string(REPLACE "|" ";" zorvik_fields "${row}")
  list(GET zorvik_fields 0 table)
  list(GET zorvik_fields 1 vid)
  list(GET zorvik_fields 2 pid)
  list(GET zorvik_fields 3 dcdu)
  list(GET zorvik_fields 4 boot)
  list(GET zorvik_fields 5 mi)
endmacro()
