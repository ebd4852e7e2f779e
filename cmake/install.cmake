# Installation and the Debian package: the program and its palette, their
# menu entries and icons, the AppStream file, the man page and the autostart
# entry. What depends on the program targets runs at the end of the
# top-level CMakeLists.txt, wherever this file is included in it.
include(GNUInstallDirs)

set(JOTTA_DATA ${PROJECT_SOURCE_DIR}/data)
set(JOTTA_APP_ID io.github.jotta.Jotta)
set(JOTTA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(JOTTA_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# make install and make package build nothing themselves: the Makefile builds
# first, and a package made in a test must not start a build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Desktops look for autostart entries in /etc/xdg only, also for programs
# installed below /usr/local; any other prefix keeps it inside.
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/?$")
  set(JOTTA_AUTOSTART_DIR /etc/xdg/autostart)
else()
  set(JOTTA_AUTOSTART_DIR ${CMAKE_INSTALL_SYSCONFDIR}/xdg/autostart)
endif()

function(jotta_install_icons name)
  foreach(size ${JOTTA_ICON_SIZES})
    set(png ${JOTTA_DATA}/icons/${size}x${size}/${name}.png)
    if(name STREQUAL "jotta" AND size EQUAL 32)
      set(png ${PROJECT_SOURCE_DIR}/app/jotta.png)   # the drawn original
    endif()
    install(FILES ${png} DESTINATION ${JOTTA_ICON_DIR}/${size}x${size}/apps)
  endforeach()
  install(FILES ${JOTTA_DATA}/icons/${name}.svg DESTINATION ${JOTTA_ICON_DIR}/scalable/apps)
endfunction()

install(FILES ${JOTTA_DATA}/${JOTTA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${JOTTA_DATA}/${JOTTA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Man pages go in compressed, as Debian's policy asks: gzip -9n, no name or
# time stamp inside, so the package is the same whenever it is built.
set(JOTTA_MAN_PAGES jotta.1 jotta-palette.1)
foreach(page ${JOTTA_MAN_PAGES})
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${JOTTA_DATA}/${page} ${PROJECT_BINARY_DIR}/man/${page}.gz
    DEPENDS ${JOTTA_DATA}/${page}
    VERBATIM)
  list(APPEND JOTTA_MAN_GZ ${PROJECT_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${JOTTA_MAN_GZ})
install(FILES ${PROJECT_BINARY_DIR}/man/jotta.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${JOTTA_DATA}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/jotta)
install(FILES ${JOTTA_DATA}/${JOTTA_APP_ID}.autostart.desktop
        DESTINATION ${JOTTA_AUTOSTART_DIR} RENAME ${JOTTA_APP_ID}.desktop)
jotta_install_icons(jotta)

# The Debian package, made by make package (cpack).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jotta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Jotta developers <jotta@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sticky notes for the desktop")
set(CPACK_PACKAGE_DESCRIPTION
  "Every note is its own small window on the desktop; a note list window lists\n\
every note by title and applies commands to the selected notes. All notes live\n\
in one file with a backup, saved on command, on exit and automatically.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# Without XWayland a Wayland session could not place the notes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xwayland")
# The autostart entry lives in /etc, so it is the administrator's to change.
file(WRITE ${PROJECT_BINARY_DIR}/deb/conffiles "${JOTTA_AUTOSTART_DIR}/${JOTTA_APP_ID}.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb/conffiles)
include(CPack)

function(jotta_install_programs)
  if(TARGET jotta)
    install(TARGETS jotta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  if(TARGET jotta-palette)
    install(TARGETS jotta-palette RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${JOTTA_DATA}/io.github.jotta.JottaPalette.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    jotta_install_icons(jotta-palette)
    install(FILES ${PROJECT_BINARY_DIR}/man/jotta-palette.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()

  # The start-up tests run the real program as the menu and autostart entries do.
  if(TARGET jotta)
    foreach(test_target e2e_tests e2e_x11_tests)
      if(TARGET ${test_target})
        target_compile_definitions(${test_target} PRIVATE
          JOTTA_EXE="$<TARGET_FILE:jotta>" JOTTA_DATA_DIR="${JOTTA_DATA}")
        add_dependencies(${test_target} jotta)
      endif()
    endforeach()
  endif()

  # The install and the package, checked as a user of them would. Not in the
  # sanitizer builds: they check files and the package, not memory.
  if(TARGET jotta AND JOTTA_TESTS AND NOT JOTTA_SANITIZE AND NOT JOTTA_TSAN)
    if(TARGET jotta-palette)
      set(JOTTA_WITH_PALETTE 1)
    else()
      set(JOTTA_WITH_PALETTE 0)
    endif()
    add_test(NAME install COMMAND ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh
             ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${JOTTA_WITH_PALETTE} ${PROJECT_VERSION})
    set_tests_properties(install PROPERTIES LABELS headless TIMEOUT 300 RUN_SERIAL TRUE)
    add_test(NAME package COMMAND ${PROJECT_SOURCE_DIR}/tests/install/package_test.sh
             ${PROJECT_BINARY_DIR} ${JOTTA_WITH_PALETTE} ${PROJECT_VERSION})
    set_tests_properties(package PROPERTIES LABELS x11 TIMEOUT 300 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL jotta_install_programs)
