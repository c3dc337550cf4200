# Turns the device table (devices/supported_devices.def) into the files that
# must list the same identities: the udev rule, the AppStream hardware list and
# the user-facing table of supported devices.
#
#   cmake -DDEF=<.def> -DRULES=<out.rules> [-DMETAINFO_IN=<in> -DMETAINFO=<out>]
#         [-DDEVICES_MD=<out.md>] [-DVERSION=<v> -DRELEASE_DATE=<yyyy-mm-dd>]
#         [-DHOMEPAGE=<url>]
#         -P generate_device_files.cmake
#
# Anything in the table this script does not understand is an error: a line
# skipped here would silently leave a device without access.
cmake_minimum_required(VERSION 3.25)

if(NOT DEF OR NOT RULES)
  message(FATAL_ERROR "usage: cmake -DDEF=<table> -DRULES=<rules out> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

file(READ "${DEF}" text)
# CMake lists split on ';': park them until comments are gone.
string(REPLACE ";" "@SEMICOLON@" text "${text}")
# Block comments may span lines; the preprocessor drops them, so do we.
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

# Turns "0x3A1F" into "3a1f" (sysfs spelling); fails on anything else.
function(usb_id value out)
  if(NOT value MATCHES "^0[xX]([0-9a-fA-F]+)$")
    message(FATAL_ERROR "${DEF}: '${value}' is not a hexadecimal USB identifier")
  endif()
  set(digits "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^0+" "" digits "${digits}")
  string(LENGTH "${digits}" length)
  if(length GREATER 4)
    message(FATAL_ERROR "${DEF}: '${value}' does not fit in 16 bits")
  endif()
  while(length LESS 4)
    string(PREPEND digits "0")
    math(EXPR length "${length} + 1")
  endwhile()
  string(TOLOWER "${digits}" digits)
  set(${out} "${digits}" PARENT_SCOPE)
endfunction()

set(rules "")
set(modaliases "")
set(rows "")
set(seen "")
set(count 0)
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  string(REGEX REPLACE "//.*$" "" line "${line}")
  string(STRIP "${line}" line)
  if(line MATCHES "@SEMICOLON@")
    message(FATAL_ERROR "${DEF}:${number}: unexpected ';'")
  endif()
  if(line STREQUAL "" OR line MATCHES "^ZORVIK_ENTRY_CODE\\([^)]*\\)$")
    continue()
  endif()
  if(NOT line MATCHES "^ZORVIK_DEVICE\\(([^)]*)\\)$")
    message(FATAL_ERROR "${DEF}:${number}: not a table entry: ${line}")
  endif()
  string(REPLACE "," ";" args "${CMAKE_MATCH_1}")
  list(TRANSFORM args STRIP)
  list(LENGTH args argc)
  if(NOT argc EQUAL 6)
    message(FATAL_ERROR "${DEF}:${number}: expected 6 values, got ${argc}: ${line}")
  endif()
  list(GET args 0 table)
  list(GET args 1 vid)
  list(GET args 2 pid)
  list(GET args 3 dcdu)
  list(GET args 4 boot)
  list(GET args 5 mi)
  if(NOT table MATCHES "^(MOUSE|DONGLE)$" OR NOT dcdu MATCHES "^[01]$" OR NOT boot MATCHES "^[01]$"
     OR NOT mi MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${DEF}:${number}: bad values: ${line}")
  endif()
  usb_id("${vid}" vid)
  usb_id("${pid}" pid)
  math(EXPR count "${count} + 1")

  string(TOLOWER "${table}" device)
  if(boot)
    set(runs "bootloader")
  else()
    set(runs "firmware")
  endif()
  if(dcdu)
    set(family "DCDU")
  else()
    set(family "23DG")
  endif()
  if(mi EQUAL 0)
    set(interface "any")
  else()
    set(interface "${mi}")
  endif()
  string(SUBSTRING "${table}" 0 1 first)
  string(SUBSTRING "${device}" 1 -1 rest)
  string(APPEND rows "| ${first}${rest} | ${runs} | ${vid}:${pid} | ${family} | ${interface} |\n")

  # One rule per USB identity, even if both tables list it.
  if("${vid}:${pid}" IN_LIST seen)
    continue()
  endif()
  list(APPEND seen "${vid}:${pid}")
  string(APPEND rules "# ${device}, ${runs} (${family})\n"
         "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"${vid}\", ATTRS{idProduct}==\"${pid}\", "
         "TAG+=\"uaccess\"\n")
  string(TOUPPER "${vid}" uvid)
  string(TOUPPER "${pid}" upid)
  string(APPEND modaliases "    <modalias>usb:v${uvid}p${upid}d*</modalias>\n")
endforeach()

if(count EQUAL 0)
  message(FATAL_ERROR "${DEF}: no table entries")
endif()

file(WRITE "${RULES}"
     "# Generated from devices/supported_devices.def; do not edit.\n"
     "# Lets the user at the seat open the updater's devices, in their normal\n"
     "# firmware and in their bootloader, without root: the seat rules (73-*)\n"
     "# turn the uaccess tag into an ACL for the active session.\n\n"
     "${rules}")

if(METAINFO_IN AND METAINFO)
  string(STRIP "${modaliases}" ZORVIK_MODALIASES)
  set(ZORVIK_VERSION "${VERSION}")
  set(ZORVIK_RELEASE_DATE "${RELEASE_DATE}")
  set(ZORVIK_HOMEPAGE "${HOMEPAGE}")
  configure_file("${METAINFO_IN}" "${METAINFO}" @ONLY)
endif()

if(DEVICES_MD)
  file(WRITE "${DEVICES_MD}"
       "# Supported devices\n\n"
       "Generated from devices/supported_devices.def. The USB ID is the one `lsusb`\n"
       "shows. After an update command a device leaves the bus and comes back under\n"
       "its bootloader's ID; the udev rule covers both.\n\n"
       "| Device | Runs | USB ID | Frame family | HID interface |\n"
       "|---|---|---|---|---|\n"
       "${rows}")
endif()
