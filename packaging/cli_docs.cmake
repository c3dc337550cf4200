# The manual page and the shell completions of the command line, from
# packaging/. Both are checked against --help by tests/cli/unit.
find_program(ZORVIK_GZIP gzip REQUIRED)

# Debian wants manual pages compressed with gzip -9n (no name, no time stamp:
# the same bytes on every build).
set(ZORVIK_MAN_PAGE_GZ ${CMAKE_CURRENT_BINARY_DIR}/man/zorvik-updater.1.gz)
add_custom_command(
  OUTPUT ${ZORVIK_MAN_PAGE_GZ}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/zorvik-updater.1
          ${CMAKE_CURRENT_BINARY_DIR}/man/zorvik-updater.1
  COMMAND ${ZORVIK_GZIP} -9nf ${CMAKE_CURRENT_BINARY_DIR}/man/zorvik-updater.1
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/zorvik-updater.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(zorvik_man_page ALL DEPENDS ${ZORVIK_MAN_PAGE_GZ})
install(FILES ${ZORVIK_MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Where each shell looks for completions of a command it has not seen yet.
install(FILES completions/zorvik-updater
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES completions/_zorvik-updater
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completions/zorvik-updater.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
