# Installation and the Debian package.
#
# Programs go to bin/, our shared libraries to lib/<multiarch>/clampdesk/
# (private to this package; programs find them through a relative RPATH), the twin viewer to
# libexec/clampdesk/Unity/, data (translations, boot animation, manual pages,
# bash completion, copyright and changelog) to the usual share/ folders. An
# installed program keeps its settings and database in the user's own folders;
# see app/apppaths.h.

set(CLAMPDESK_DATADIR ${CMAKE_INSTALL_DATADIR}/clampdesk)
set(CLAMPDESK_TWINDIR ${CMAKE_INSTALL_LIBEXECDIR}/clampdesk/Unity)

foreach(program Clampdesk clampctl drivesim)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()
foreach(library Wirehub Paneware Flashgate)
    if(TARGET ${library})
        # Beside each other: a library finds the ones it needs in its own folder.
        set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
        install(TARGETS ${library} LIBRARY DESTINATION ${CLAMPDESK_PRIVATE_LIBDIR} NAMELINK_SKIP)
    endif()
endforeach()
foreach(twin twinview)
    if(TARGET ${twin})
        install(TARGETS ${twin} RUNTIME DESTINATION ${CLAMPDESK_TWINDIR})
    endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/resources/boot.gif DESTINATION ${CLAMPDESK_DATADIR})
if(CLAMPDESK_QM_FILES)
    install(FILES ${CLAMPDESK_QM_FILES} DESTINATION ${CLAMPDESK_DATADIR}/translations)
endif()

set(CLAMPDESK_LINUX_DIR ${PROJECT_SOURCE_DIR}/resources/linux)
install(FILES ${CLAMPDESK_LINUX_DIR}/io.github.clampdesk.Clampdesk.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CLAMPDESK_LINUX_DIR}/io.github.clampdesk.Clampdesk.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CLAMPDESK_LINUX_DIR}/icons/clampdesk.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${CLAMPDESK_LINUX_DIR}/icons/clampdesk-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME clampdesk.png)
endforeach()

# Manual pages, made from each program's own --help by help2man (see
# resources/linux/manpage.sh), gzipped as Debian wants them.
find_program(HELP2MAN help2man)
if(HELP2MAN)
    set(clampctl_man_name "read, set, back up and update gripper drives from the command line")
    set(Clampdesk_man_name "commission, operate and monitor an electric gripper over Modbus")
    set(drivesim_man_name "simulated gripper drive for Modbus TCP, RTU and a serial gateway")
    set(clampdesk_man_pages)
    foreach(program clampctl Clampdesk drivesim)
        if(NOT TARGET ${program})
            continue()
        endif()
        set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
        set(commands)
        if(program STREQUAL "clampctl")
            set(commands with-commands)
        endif()
        add_custom_command(OUTPUT ${page}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                    sh ${CLAMPDESK_LINUX_DIR}/manpage.sh $<TARGET_FILE:${program}> ${PROJECT_VERSION}
                    ${${program}_man_name} ${CLAMPDESK_LINUX_DIR}/${program}.h2m ${page} ${commands}
            DEPENDS ${program} ${CLAMPDESK_LINUX_DIR}/manpage.sh ${CLAMPDESK_LINUX_DIR}/${program}.h2m
            VERBATIM)
        list(APPEND clampdesk_man_pages ${page})
        install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${clampdesk_man_pages})
endif()

# Completion of clampctl's commands and options, read from its own --help.
if(TARGET clampctl)
    install(FILES ${CLAMPDESK_LINUX_DIR}/clampctl.bash-completion
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME clampctl)
endif()

# What Debian wants beside every package: the copyright file (DEP-5) and a
# changelog, gzipped.
set(CLAMPDESK_MAINTAINER "Clampdesk maintainers <clampdesk@users.noreply.github.com>" CACHE STRING
    "Maintainer of the Debian package, name and mail address")
set(CLAMPDESK_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/clampdesk)
configure_file(${CLAMPDESK_LINUX_DIR}/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
    COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/doc/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
    VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CLAMPDESK_LINUX_DIR}/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CLAMPDESK_DOCDIR})

# cpack -G DEB: dependencies computed by dpkg-shlibdeps from what the programs
# link, plus the Qt plugins they load at run time, which no link shows.
set(CPACK_PACKAGE_NAME clampdesk)
set(CPACK_PACKAGE_VENDOR "Clampdesk")
set(CPACK_PACKAGE_CONTACT "${CLAMPDESK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CLAMPDESK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "commissioning tool for electric grippers over Modbus")
# Below the summary (which CPack puts first), lines of at most 80 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Clampdesk connects to an electric gripper's drive over Modbus RTU, Modbus TCP
or a TCP serial gateway: watch its state, move it, edit its point program and
parameters, and update its firmware.

The package also brings clampctl, the same drive access from the command line,
and drivesim, a simulated drive to try everything without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5sql5-sqlite")
# Our libraries are private (found through RPATH): no shlibs file, and their
# folder keeps CPack from adding ldconfig calls (see CLAMPDESK_PRIVATE_LIBDIR).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
