# Install rules and the Debian package (cpack -G DEB): the programs, libKovraFrame and everything the
# program reads from its own folder go into one program folder; a launcher on the PATH, the desktop
# entry and the icon go where a desktop looks for them.
set(KOVRA_PROGRAM_DIR lib/kovra)
# Installing (and so cpack) takes the build as it is: the package test runs beside other tests
# and must not relink their binaries under them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(KOVRA_PACKAGE_PREFIX /usr)
set(KOVRA_INSTALLED_PROGRAM_DIR ${KOVRA_PACKAGE_PREFIX}/${KOVRA_PROGRAM_DIR})

# The programs find libKovraFrame in the folder's lib/, wherever the folder is. It is a private
# library: one folder deeper than /usr/lib/kovra, CPack's package does not run ldconfig for it on
# every install and removal (which Debian's rules forbid for a library the loader never searches).
set_target_properties(KovraDB KovraPrep KovraNewDB PROPERTIES INSTALL_RPATH "$ORIGIN/lib")
install(TARGETS KovraDB KovraPrep KovraNewDB RUNTIME DESTINATION ${KOVRA_PROGRAM_DIR})
install(TARGETS KovraFrame LIBRARY DESTINATION ${KOVRA_PROGRAM_DIR}/lib)
install(FILES ${KOVRA_PROGRAM_FILES} DESTINATION ${KOVRA_PROGRAM_DIR})
# Marks the folder as an installed copy (StartupPaths.h): its users keep their data in their own
# data folder, root as well, although root could write here.
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/installed-copy DESTINATION ${KOVRA_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/Resources DESTINATION ${KOVRA_PROGRAM_DIR})
# The four print templates and the seal picture the print preview reads beside the program.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/PrintTemplate DESTINATION ${KOVRA_PROGRAM_DIR})

configure_file(${CMAKE_SOURCE_DIR}/data/desktop/kovra.in ${CMAKE_BINARY_DIR}/kovra @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/kovra DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/kovra.desktop DESTINATION share/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/hicolor DESTINATION share/icons)

# Debian's documentation of the package: the copyright and licences, the changelog and the manual
# page (both compressed as Debian wants them: gzip -9 without a time stamp, so that two builds
# make the same package), and the user's guide that 关于's 帮助 opens.
set(KOVRA_DOC_DIR share/doc/kovra)
find_program(KOVRA_GZIP gzip REQUIRED)
set(KOVRA_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package-docs)
foreach(doc IN ITEMS data/package/changelog docs/kovra.1)
  get_filename_component(name ${doc} NAME)
  add_custom_command(OUTPUT ${KOVRA_PACKAGE_DOCS}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVRA_PACKAGE_DOCS}
    COMMAND ${KOVRA_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/${doc} > ${KOVRA_PACKAGE_DOCS}/${name}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/${doc}
    VERBATIM)
  list(APPEND KOVRA_COMPRESSED_DOCS ${KOVRA_PACKAGE_DOCS}/${name}.gz)
endforeach()
add_custom_target(kovra_package_docs ALL DEPENDS ${KOVRA_COMPRESSED_DOCS})
install(FILES ${CMAKE_SOURCE_DIR}/data/package/copyright ${KOVRA_PACKAGE_DOCS}/changelog.gz
  ${CMAKE_SOURCE_DIR}/docs/user-guide.html DESTINATION ${KOVRA_DOC_DIR})
install(FILES ${KOVRA_PACKAGE_DOCS}/kovra.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kovra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kovra进销存: purchase, sales and inventory for a small shop")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kovra进销存 keeps the purchases, sales, returns, stock and partners of
one small shop in one shop file on the owner's PC, with a Chinese
interface. Its operators log in with their own user numbers and
permissions, write and post the four kinds of trade document (purchase
receipt, purchase return, sales issue, sales return), see the stock per
purchase lot and the business ledger over a period, keep the items,
partners and users, and print each document through its print template,
with a preview, the amount in Chinese capitals, a seal and a QR code.

The shop file is private to its owner's account and copied once a day.")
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

