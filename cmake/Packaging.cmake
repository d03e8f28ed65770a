# Install rules and the Debian package (cpack -G DEB): the programs, libKovraFrame and everything the
# program reads from its own folder go into one program folder; a launcher on the PATH, the desktop
# entry and the icon go where a desktop looks for them.
set(KOVRA_PROGRAM_DIR lib/kovra)
# Installing (and so cpack) takes the build as it is: the package test runs beside other tests
# and must not relink their binaries under them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(KOVRA_PACKAGE_PREFIX /usr)
set(KOVRA_INSTALLED_PROGRAM_DIR ${KOVRA_PACKAGE_PREFIX}/${KOVRA_PROGRAM_DIR})

# The programs find libKovraFrame beside themselves, wherever the folder is.
set_target_properties(KovraDB KovraPrep KovraNewDB PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS KovraDB KovraPrep KovraNewDB KovraFrame
  RUNTIME DESTINATION ${KOVRA_PROGRAM_DIR}
  LIBRARY DESTINATION ${KOVRA_PROGRAM_DIR})
install(FILES ${KOVRA_PROGRAM_FILES} DESTINATION ${KOVRA_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/Resources DESTINATION ${KOVRA_PROGRAM_DIR})
# The four print templates and the seal picture the print preview reads beside the program.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/PrintTemplate DESTINATION ${KOVRA_PROGRAM_DIR})

configure_file(${CMAKE_SOURCE_DIR}/data/desktop/kovra.in ${CMAKE_BINARY_DIR}/kovra @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/kovra DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/kovra.desktop DESTINATION share/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/hicolor DESTINATION share/icons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kovra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kovra进销存: purchase, sales and inventory for a small shop")
set(CPACK_PACKAGE_CONTACT "Kovra maintainers <maintainers@kovra.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${KOVRA_PACKAGE_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/library)
# What the binaries do not name: the Chinese glyphs and Qt's Chinese button texts; and Qt's print
# support by name, because the printer list and the print jobs come from its CUPS plugin
# (libcupsprintersupport.so, loaded at run time, which shlibdeps cannot see). The zip library of the
# workbook import is named as well, so that the package says what an import needs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-noto-cjk, qt6-translations-l10n, libqt6charts6, libqt6printsupport6, libzip4")
include(CPack)

