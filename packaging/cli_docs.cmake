# The manual page and the shell completions of the command line, from
# packaging/. Both are checked against --help by tests/cli/process.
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
install(FILES ${ZORVIK_MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The page in the translations' languages: po4a over the English page, with
# the catalogues in translations/man/. A catalogue not wholly translated
# fails the build (-k 100) rather than install a page half in English. man
# has groff break Chinese and Japanese lines by the page's folder (ja, zh_CN).
find_program(ZORVIK_PO4A_TRANSLATE po4a-translate REQUIRED)
find_program(ZORVIK_PO4A_UPDATEPO po4a-updatepo REQUIRED)
set(ZORVIK_MAN_LANGUAGES de es fr ja pt_BR zh_CN)
set(ZORVIK_MAN_PO_DIR ${PROJECT_SOURCE_DIR}/translations/man)
set(ZORVIK_MAN_PAGES_GZ ${ZORVIK_MAN_PAGE_GZ})
foreach(lang IN LISTS ZORVIK_MAN_LANGUAGES)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${lang}/zorvik-updater.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man/${lang}
    COMMAND ${ZORVIK_PO4A_TRANSLATE} -f man -M UTF-8 -L UTF-8 -k 100
            -m ${CMAKE_CURRENT_SOURCE_DIR}/zorvik-updater.1 -p ${ZORVIK_MAN_PO_DIR}/${lang}.po
            -l ${page}
    COMMAND ${ZORVIK_GZIP} -9nf ${page}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/zorvik-updater.1 ${ZORVIK_MAN_PO_DIR}/${lang}.po
    COMMENT "Translating the manual page (${lang})"
    VERBATIM)
  list(APPEND ZORVIK_MAN_PAGES_GZ ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${lang}/man1)
endforeach()
add_custom_target(zorvik_man_page ALL DEPENDS ${ZORVIK_MAN_PAGES_GZ})
set_target_properties(zorvik_man_page PROPERTIES ZORVIK_MAN_LANGUAGES "${ZORVIK_MAN_LANGUAGES}")

# When the English page changes: the template and every catalogue follow;
# then translate what msgmerge marks fuzzy or leaves empty.
set(update_commands)
foreach(lang IN LISTS ZORVIK_MAN_LANGUAGES)
  list(APPEND update_commands
       COMMAND ${ZORVIK_PO4A_UPDATEPO} -f man -M UTF-8 --msgmerge-opt=--backup=none
               -m ${CMAKE_CURRENT_SOURCE_DIR}/zorvik-updater.1 -p ${ZORVIK_MAN_PO_DIR}/${lang}.po)
endforeach()
add_custom_target(update_man_translations
  COMMAND ${ZORVIK_PO4A_UPDATEPO} -f man -M UTF-8 --msgmerge-opt=--backup=none
          -m ${CMAKE_CURRENT_SOURCE_DIR}/zorvik-updater.1
          -p ${ZORVIK_MAN_PO_DIR}/zorvik-updater-man.pot
  ${update_commands}
  VERBATIM)

# Where each shell looks for completions of a command it has not seen yet.
install(FILES completions/zorvik-updater
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES completions/_zorvik-updater
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completions/zorvik-updater.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
