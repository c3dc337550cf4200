# Turns the device table (devices/supported_devices.def) into the files that
# must list the same identities: the udev rule, the AppStream hardware list and
# the user-facing table of supported devices.
#
#   cmake -DDEF=<.def> -DRULES=<out.rules> [-DMETAINFO_IN=<in> -DMETAINFO=<out>]
#         [-DDEVICES_MD=<out.md>] [-DVERSION=<v> -DRELEASE_DATE=<yyyy-mm-dd>]
#         [-DHOMEPAGE=<url>]
#         -P generate_device_files.cmake
#
# The table is read by cmake/ZorvikDeviceTable.cmake, which refuses anything
# it does not understand.
cmake_minimum_required(VERSION 3.25)

if(NOT DEF OR NOT RULES)
  message(FATAL_ERROR "usage: cmake -DDEF=<table> -DRULES=<rules out> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZorvikDeviceTable.cmake")
zorvik_read_device_table("${DEF}" table_rows entry_code)

set(rules "")
set(modaliases "")
set(rows "")
set(seen "")
foreach(row IN LISTS table_rows)
  zorvik_device_table_fields("${row}")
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
