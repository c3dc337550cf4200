# zorvik-updater-fwupd: the fwupd plugin, its quirks and the cabinets (the
# "fwupd" install component of fwupd/), with a CPack configuration of its own
# so that the main package stays exactly as it is:
#   cpack --config CPackConfig-fwupd.cmake -G DEB (or RPM)
# It works with the fwupd release it was built against and no other (the
# plugin API is private to each release), so it depends on exactly that one.

set(zorvik_fwupd_dir ${CMAKE_CURRENT_BINARY_DIR}/fwupd)
set(zorvik_fwupd_copyright ${zorvik_fwupd_dir}/copyright)
set(zorvik_fwupd_changelog ${zorvik_fwupd_dir}/changelog.gz)
add_custom_command(
  OUTPUT ${zorvik_fwupd_copyright} ${zorvik_fwupd_changelog}
  COMMAND ${CMAKE_COMMAND}
          -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DCOPYRIGHT=${zorvik_fwupd_copyright}
          -DHOMEPAGE=${ZORVIK_HOMEPAGE}
          -DCHANGELOG=${CMAKE_CURRENT_SOURCE_DIR}/fwupd/changelog
          -DCHANGELOG_GZ=${zorvik_fwupd_changelog}
          -DGZIP=${ZORVIK_GZIP}
          -DPACKAGE=zorvik-updater-fwupd
          -DVERSION=${PROJECT_VERSION}
          -DRELEASE_DATE=${ZORVIK_RELEASE_DATE}
          "-DLGPL_FILES=fwupd/*"
          -DLGPL_SOURCE=${PROJECT_SOURCE_DIR}/fwupd/fu-zorvik-plugin.c
          -P ${ZORVIK_PACKAGE_DOCS_SCRIPT}
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/fwupd/changelog
          ${PROJECT_SOURCE_DIR}/fwupd/fu-zorvik-plugin.c
          ${ZORVIK_PACKAGE_DOCS_SCRIPT}
  COMMENT "Generating zorvik-updater-fwupd's copyright file and changelog"
  VERBATIM)
add_custom_target(zorvik_fwupd_package_docs ALL
  DEPENDS ${zorvik_fwupd_copyright} ${zorvik_fwupd_changelog})
install(FILES ${zorvik_fwupd_copyright} ${zorvik_fwupd_changelog}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zorvik-updater-fwupd
        COMPONENT fwupd EXCLUDE_FROM_ALL)

# The next release after the one built against, as both package formats
# order versions: "~" sorts before anything, so 2.0.21~ is below 2.0.21 and
# its pre-releases, and above every 2.0.20 revision (2.0.20-1~deb12u2).
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)" _ "${ZORVIK_FWUPD_VERSION}")
math(EXPR zorvik_fwupd_next_micro "${CMAKE_MATCH_3} + 1")
set(zorvik_fwupd_next "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${zorvik_fwupd_next_micro}~")

set(zorvik_fwupd_description
    "Lets fwupd update the firmware of the Zorvik wireless mouse and its USB\n"
    "dongle: a plugin for fwupd ${ZORVIK_FWUPD_VERSION}, its device quirks, and the\n"
    "firmware of this release as cabinet archives, which the Vendor (Automatic)\n"
    "remote of fwupd offers to fwupdmgr, GNOME Software and KDE Discover.")
string(JOIN "" zorvik_fwupd_description ${zorvik_fwupd_description})
get_filename_component(zorvik_fwupd_libdir "${ZORVIK_FWUPD_PLUGIN_DIR}" DIRECTORY)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(zorvik_fwupd_rpm_libc "libc.so.6()(64bit)")
else()
  set(zorvik_fwupd_rpm_libc "libc.so.6")
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CPackConfig-fwupd.cmake @ONLY CONTENT [=[
# Written by packaging/fwupd/package.cmake.
set(CPACK_GENERATOR "DEB")
set(CPACK_INSTALL_CMAKE_PROJECTS "@PROJECT_BINARY_DIR@;@PROJECT_NAME@;fwupd;/")
set(CPACK_CMAKE_GENERATOR "@CMAKE_GENERATOR@")
set(CPACK_PACKAGE_NAME "zorvik-updater-fwupd")
set(CPACK_PACKAGE_VERSION "@PROJECT_VERSION@")
set(CPACK_PACKAGE_VENDOR "Zorvik")
set(CPACK_PACKAGE_CONTACT "@ZORVIK_DEB_MAINTAINER@")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Firmware and fwupd plugin for the Zorvik wireless mouse and dongle")
set(CPACK_PACKAGE_DESCRIPTION "@zorvik_fwupd_description@")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_OUTPUT_CONFIG_FILE "@PROJECT_BINARY_DIR@/CPackConfig-fwupd.cmake")
set(CPACK_PACKAGE_FILE_NAME "zorvik-updater-fwupd-@PROJECT_VERSION@")

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "admin")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "@ZORVIK_HOMEPAGE@")
# fwupd brings the libraries the plugin links (its own private one among
# them, which no shlibs file describes); libc6 is named as lintian wants.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fwupd (>= @ZORVIK_FWUPD_VERSION@), fwupd (<< @zorvik_fwupd_next@), libc6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "@CMAKE_CURRENT_SOURCE_DIR@/fwupd/postinst;@CMAKE_CURRENT_SOURCE_DIR@/fwupd/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

set(CPACK_RPM_FILE_NAME "RPM-DEFAULT")
# The plugin (fwupd/) is under fwupd's licence, the rest under the project's.
set(CPACK_RPM_PACKAGE_LICENSE "MIT AND LGPL-2.1-or-later")
set(CPACK_RPM_PACKAGE_URL "@ZORVIK_HOMEPAGE@")
set(CPACK_RPM_PACKAGE_DESCRIPTION "@zorvik_fwupd_description@")
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager @ZORVIK_DEB_MAINTAINER@")
# rpm would require libfwupdplugin.so, which fwupd's packages keep private
# and so provide to nobody: fwupd itself stands for its libraries.
set(CPACK_RPM_PACKAGE_AUTOREQ OFF)
set(CPACK_RPM_PACKAGE_REQUIRES
    "fwupd >= @ZORVIK_FWUPD_VERSION@, fwupd < @zorvik_fwupd_next@, @zorvik_fwupd_rpm_libc@")
# Files installed outside the prefix would be configuration files
# (%config); GNOME Software's cache links are not.
file(GLOB zorvik_fwupd_gs_links LIST_DIRECTORIES false "@CMAKE_BINARY_DIR@/fwupd/gnome-software-cache/*")
set(CPACK_RPM_USER_FILELIST "")
foreach(link ${zorvik_fwupd_gs_links})
  get_filename_component(name "${link}" NAME)
  list(APPEND CPACK_RPM_USER_FILELIST "%attr(-,root,root) /var/cache/gnome-software/fwupd/${name}")
endforeach()
set(CPACK_RPM_POST_INSTALL_SCRIPT_FILE "@CMAKE_CURRENT_SOURCE_DIR@/fwupd/rpm-post")
set(CPACK_RPM_POST_UNINSTALL_SCRIPT_FILE "@CMAKE_CURRENT_SOURCE_DIR@/fwupd/rpm-postun")
# Folders of fwupd's, lintian's and the system's own packages (and GNOME Software's
# system cache, which any firmware package may fill); this one owns only its
# files in them.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    "@zorvik_fwupd_libdir@;@ZORVIK_FWUPD_PLUGIN_DIR@;/usr/share/fwupd;/usr/share/fwupd/quirks.d;/usr/share/fwupd/remotes.d;/usr/share/fwupd/remotes.d/vendor;/usr/share/fwupd/remotes.d/vendor/firmware;/usr/share/lintian;/usr/share/lintian/overrides;/var;/var/cache;/var/cache/gnome-software;/var/cache/gnome-software/fwupd")
]=])
