# Writes the plugin's quirk file, or one cabinet's metainfo, from
# devices/supported_devices.def (the only place the identities live) and, for
# the lengths each bootloader takes, the images the product carries.
#   cmake -DDEF=... -DOUTPUT=... -DMODE=quirk -DIMAGE_DIR=... -P generate.cmake
#   cmake -DDEF=... -DOUTPUT=... -DMODE=metainfo -DKIND_TARGET=mouse|dongle
#         -DFAMILY=dcdu|23dg -DVERSION=1016 -DDATE=2025-01-01 -DPAYLOAD=file
#         -DPAYLOAD_NAME=name -P generate.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZorvikDeviceTable.cmake")
zorvik_read_device_table("${DEF}" table_rows entry_code)
# Rows as fwupd names them: "target|VID|PID|family|boot|interface".
set(rows "")
foreach(row IN LISTS table_rows)
  zorvik_device_table_fields("${row}")
  string(TOLOWER "${table}" target)
  string(TOUPPER "${vid}" vid)
  string(TOUPPER "${pid}" pid)
  if(dcdu)
    set(family dcdu)
  else()
    set(family 23dg)
  endif()
  list(APPEND rows "${target}|${vid}|${pid}|${family}|${boot}|${mi}")
endforeach()

# The instance IDs of one target and family: normal ones, then the bootloader.
function(instance_ids target family normal_out bootloader_out)
  set(normal "")
  set(bootloader "")
  foreach(row ${rows})
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 t)
    list(GET fields 1 vid)
    list(GET fields 2 pid)
    list(GET fields 3 f)
    list(GET fields 4 boot)
    if(t STREQUAL target AND f STREQUAL family)
      if(boot)
        list(APPEND bootloader "HIDRAW\\VEN_${vid}&DEV_${pid}")
      else()
        list(APPEND normal "HIDRAW\\VEN_${vid}&DEV_${pid}")
      endif()
    endif()
  endforeach()
  set(${normal_out} "${normal}" PARENT_SCOPE)
  set(${bootloader_out} "${bootloader}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "quirk")
  # The bootloader takes images of exactly the carried lengths.
  foreach(target mouse dongle)
    file(SIZE "${IMAGE_DIR}/${target}-dcdu.bin" lengths_${target}_dcdu)
    file(SIZE "${IMAGE_DIR}/${target}-23dg-1.bin" first)
    file(SIZE "${IMAGE_DIR}/${target}-23dg-2.bin" second)
    set(lengths_${target}_23dg "${first},${second}")
  endforeach()
  set(out "# Generated from devices/supported_devices.def; do not edit.\n")
  foreach(target mouse dongle)
    foreach(family dcdu 23dg)
      instance_ids(${target} ${family} normal bootloader)
      list(JOIN normal "," normal_joined)
      list(JOIN bootloader "," bootloader_joined)
      foreach(row ${rows})
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 t)
        list(GET row 1 vid)
        list(GET row 2 pid)
        list(GET row 3 f)
        list(GET row 4 boot)
        list(GET row 5 interface)
        if(NOT (t STREQUAL target AND f STREQUAL family))
          continue()
        endif()
        string(APPEND out "\n[HIDRAW\\VEN_${vid}&DEV_${pid}]\nPlugin = zorvik\n")
        if(boot)
          string(APPEND out "Flags = is-bootloader\n")
          string(APPEND out "CounterpartGuid = ${normal_joined}\n")
        else()
          string(APPEND out "CounterpartGuid = ${bootloader_joined}\n")
        endif()
        string(APPEND out "ZorvikTarget = ${target}\nZorvikFamily = ${family}\n")
        string(APPEND out "ZorvikUpdateInterface = ${interface}\n")
        if(family STREQUAL "23dg" AND NOT boot)
          if(entry_code STREQUAL "")
            message(FATAL_ERROR "${DEF}: a 23DG firmware entry needs ZORVIK_ENTRY_CODE")
          endif()
          string(APPEND out "ZorvikEntryCode = ${entry_code}\n")
        endif()
        string(APPEND out "ZorvikImageLengths = ${lengths_${target}_${family}}\n")
      endforeach()
    endforeach()
  endforeach()
  file(WRITE "${OUTPUT}" "${out}")
elseif(MODE STREQUAL "metainfo")
  instance_ids(${KIND_TARGET} ${FAMILY} normal bootloader)
  string(TOUPPER "${FAMILY}" FAMILY_NAME)
  if(KIND_TARGET STREQUAL "mouse")
    set(NAME "Zorvik Mouse")
    set(THING "the Zorvik wireless mouse")
  else()
    set(NAME "Zorvik Dongle")
    set(THING "the USB dongle of the Zorvik wireless mouse")
  endif()
  file(SHA256 "${PAYLOAD}" sha256)
  file(SIZE "${PAYLOAD}" size)
  set(provides "")
  foreach(id ${normal} ${bootloader})
    string(UUID guid NAMESPACE 6ba7b810-9dad-11d1-80b4-00c04fd430c8 NAME "${id}" TYPE SHA1)
    string(APPEND provides "    <!-- ${id} -->\n    <firmware type=\"flashed\">${guid}</firmware>\n")
  endforeach()
  file(WRITE "${OUTPUT}" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!-- Generated from devices/supported_devices.def; do not edit. -->
<component type=\"firmware\">
  <id>io.zorvik.updater.${KIND_TARGET}_${FAMILY}.firmware</id>
  <name>${NAME}</name>
  <name_variant_suffix>${FAMILY_NAME}</name_variant_suffix>
  <summary>Firmware for ${THING}</summary>
  <description>
    <p>The firmware of ${THING} with the ${FAMILY_NAME} bootloader, the same images as zorvik-updater carries.</p>
  </description>
  <provides>
${provides}  </provides>
  <url type=\"homepage\">https://zorvik.io/updater</url>
  <metadata_license>CC0-1.0</metadata_license>
  <project_license>LicenseRef-proprietary</project_license>
  <developer id=\"io.zorvik\">
    <name>Zorvik</name>
  </developer>
  <releases>
    <release urgency=\"medium\" version=\"${VERSION}\" date=\"${DATE}\">
      <checksum filename=\"${PAYLOAD_NAME}\" target=\"content\" type=\"sha256\">${sha256}</checksum>
      <size type=\"installed\">${size}</size>
      <description>
        <p>Firmware ${VERSION}, as zorvik-updater installs it.</p>
      </description>
    </release>
  </releases>
  <categories>
    <category>X-Device</category>
  </categories>
  <custom>
    <value key=\"LVFS::VersionFormat\">plain</value>
    <value key=\"LVFS::UpdateProtocol\">com.zorvik.hid</value>
  </custom>
</component>
")
else()
  message(FATAL_ERROR "MODE must be quirk or metainfo")
endif()
