# Installation and the Debian package.
#
# Programs go to bin/, our shared libraries to lib/clampdesk/ (private to this
# package; programs find them through a relative RPATH), the twin viewer to
# libexec/clampdesk/Unity/, data (translations, boot animation, the clampctl
# manual page) to the usual share/ folders. An installed program keeps its
# settings and database in the user's own folders; see app/apppaths.h.

set(CLAMPDESK_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/clampdesk)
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

# The clampctl manual page, made from its own --help by help2man.
find_program(HELP2MAN help2man)
if(TARGET clampctl AND HELP2MAN)
    set(clampctl_man ${CMAKE_BINARY_DIR}/man/clampctl.1)
    add_custom_command(OUTPUT ${clampctl_man}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                ${HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
                --name "drive a Clampdesk gripper drive from the command line"
                --include ${CLAMPDESK_LINUX_DIR}/clampctl.h2m
                --output ${clampctl_man} $<TARGET_FILE:clampctl>
        DEPENDS clampctl ${CLAMPDESK_LINUX_DIR}/clampctl.h2m
        VERBATIM)
    add_custom_target(clampctl_man ALL DEPENDS ${clampctl_man})
    install(FILES ${clampctl_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# cpack -G DEB: dependencies computed by dpkg-shlibdeps from what the programs
# link, plus the Qt plugins they load at run time, which no link shows.
set(CPACK_PACKAGE_NAME clampdesk)
set(CPACK_PACKAGE_VENDOR "Clampdesk")
set(CPACK_PACKAGE_CONTACT "Clampdesk developers <clampdesk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Commissioning tool for electric grippers over Modbus")
set(CPACK_PACKAGE_DESCRIPTION
    "Clampdesk connects to an electric gripper's drive over Modbus RTU, Modbus TCP or a TCP serial gateway: watch its state, move it, edit its point program and parameters, and update its firmware. Includes clampctl, the same from the command line, and drivesim, a simulated drive.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5sql5-sqlite")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
