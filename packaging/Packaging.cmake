# The Debian package: `cmake --build build --target package` makes zampalog_<version>_<arch>.deb
# with the program, its desktop menu entry and icon, the AppStream description, the manual page,
# the pictures and the sample letterhead files.
include(GNUInstallDirs)

find_program(ZAMPALOG_DPKG dpkg)
find_program(ZAMPALOG_GZIP gzip)
if(NOT ZAMPALOG_DPKG OR NOT ZAMPALOG_GZIP)
    message(STATUS "No dpkg or gzip: the Debian package cannot be made here")
    return()
endif()

set(ZAMPALOG_APPSTREAM_ID it.zampalog.Zampalog)
set(ZAMPALOG_MAINTAINER "Zampalog <zampalog@example.org>" CACHE STRING
    "Name and address of the package's maintainer")
# The sizes of the icon in the desktop's icon theme, as the icon maker writes them.
set(ZAMPALOG_ICON_SIZES 16 32 48 64 128 256)
execute_process(COMMAND ${ZAMPALOG_DPKG} --print-architecture
    OUTPUT_VARIABLE ZAMPALOG_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# A package of our own (no upstream apart from us): a native version, whose changelog Debian
# names changelog.gz.
set(ZAMPALOG_PACKAGE_VERSION ${PROJECT_VERSION})
set(ZAMPALOG_CHANGELOG changelog.gz)
set(ZAMPALOG_PACKAGE_FILE
    ${PROJECT_BINARY_DIR}/zampalog_${ZAMPALOG_PACKAGE_VERSION}_${ZAMPALOG_ARCHITECTURE}.deb)

set(packaging_source ${CMAKE_CURRENT_LIST_DIR})
set(packaging_build ${PROJECT_BINARY_DIR}/packaging)

# The icon at each size and the manual page come from the program itself: the icon from
# resources/icon.png, the page's list of commands from `zampalog --help`.
add_executable(zampalog_package_files ${packaging_source}/PackageFiles.cpp)
target_link_libraries(zampalog_package_files PRIVATE Qt6::Gui)
zampalog_warnings(zampalog_package_files)

set(icons)
foreach(size IN LISTS ZAMPALOG_ICON_SIZES)
    list(APPEND icons ${packaging_build}/icons/${size}x${size}/apps/zampalog.png)
endforeach()
add_custom_command(OUTPUT ${icons}
    COMMAND zampalog_package_files icons ${PROJECT_SOURCE_DIR}/resources/icon.png
        ${packaging_build}/icons
    DEPENDS zampalog_package_files ${PROJECT_SOURCE_DIR}/resources/icon.png
    COMMENT "Icon of the desktop menu at each size" VERBATIM)

add_custom_command(OUTPUT ${packaging_build}/zampalog.1.gz
    COMMAND zampalog_package_files manual $<TARGET_FILE:zampalog>
        ${packaging_source}/zampalog.1.in ${packaging_build}/zampalog.1
    COMMAND ${ZAMPALOG_GZIP} -9nf ${packaging_build}/zampalog.1
    DEPENDS zampalog zampalog_package_files ${packaging_source}/zampalog.1.in
    COMMENT "Manual page zampalog(1)" VERBATIM)

set(CPACK_DEBIAN_PACKAGE_VERSION ${ZAMPALOG_PACKAGE_VERSION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZAMPALOG_MAINTAINER})
configure_file(${packaging_source}/changelog.in ${packaging_build}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${packaging_build}/doc/changelog.gz
    COMMAND ${ZAMPALOG_GZIP} -9nkf ${packaging_build}/doc/changelog
    DEPENDS ${packaging_build}/doc/changelog VERBATIM)

configure_file(${packaging_source}/metainfo.xml.in
    ${packaging_build}/${ZAMPALOG_APPSTREAM_ID}.metainfo.xml @ONLY)

add_custom_target(zampalog_packaged_files ALL
    DEPENDS ${icons} ${packaging_build}/zampalog.1.gz ${packaging_build}/doc/changelog.gz)

install(TARGETS zampalog RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS zampalog_network
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/zampalog/modules)
# ../share/zampalog from the program: the last folder where the program looks for its files.
# The letterhead samples stay out: without a letterhead of its own, a clinic's pages take the
# studio's data, never another vet's sample.
set(installed_resources ${ZAMPALOG_RESOURCE_FILES})
list(FILTER installed_resources EXCLUDE REGEX "PTV-[a-z]+\\.txt$")
install(FILES ${installed_resources} DESTINATION ${CMAKE_INSTALL_DATADIR}/zampalog)
install(FILES ${packaging_source}/zampalog.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_build}/${ZAMPALOG_APPSTREAM_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS ZAMPALOG_ICON_SIZES)
    install(FILES ${packaging_build}/icons/${size}x${size}/apps/zampalog.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${packaging_build}/zampalog.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_source}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zampalog)
install(FILES ${packaging_build}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zampalog
    RENAME ${ZAMPALOG_CHANGELOG})

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME zampalog)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gestione dell'ambulatorio veterinario")
set(CPACK_PACKAGE_DESCRIPTION
    "Zampalog è il programma di un piccolo ambulatorio veterinario: i clienti e i
loro animali, le schede delle visite, la vendita dei farmaci, l'agenda e le
fatture numerate di nuovo ogni anno, in un solo database SQLite.

Stampa su una pagina A4, con l'intestazione dell'ambulatorio, consensi,
certificati, referti, preventivo e fatture.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZAMPALOG_ARCHITECTURE})
set(CPACK_DEBIAN_FILE_NAME zampalog_${ZAMPALOG_PACKAGE_VERSION}_${ZAMPALOG_ARCHITECTURE}.deb)
# The libraries, with their versions, come from dpkg-shlibdeps, which reads the program and the
# network plugin. What Qt loads by name while the program runs is named here: its SQL drivers
# (the file and the server), its Italian texts, and the fonts (the one that stands in for
# "Courier New" with its metrics). The programs it starts for some commands are recommended:
# mdbtools for the Access import, PostgreSQL's client programs for a server's copies, xdg-utils
# for opening a printed file.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n, fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mdbtools, postgresql-client, xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
