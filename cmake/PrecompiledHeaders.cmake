# Precompiled Qt headers. Most of our build time went into parsing the same Qt
# headers in every file (QtTest alone pulls in all of QtCore). Four small
# targets each compile one set of headers once per build tree; every target of
# ours that links clampdesk_build_settings reuses the set that matches what it
# links: Qt Core or Qt Widgets, with or without Qt Test.
#
# GCC takes a precompiled header only when the macros it looked at are defined
# alike, so a set holds no header that tests a macro its users may define
# differently (QtTest's qtest.h looks at QT_NETWORK_LIB: it stays out). With
# -Winvalid-pch, which CMake adds, a header GCC refused shows as a warning.
#
# ccache caches no file that uses a precompiled header unless set up for it, so the
# default is off where a compiler launcher is set.
if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(_pch_default OFF)
else()
    set(_pch_default ON)
endif()
option(CLAMPDESK_PCH "Precompile the Qt headers our targets share" ${_pch_default})

if(NOT CLAMPDESK_PCH)
    function(clampdesk_apply_precompiled_headers)
    endfunction()
    return()
endif()

set(_pch_core <QtCore/QtCore>)
set(_pch_widgets ${_pch_core} <QtGui/QtGui> <QtWidgets/QtWidgets>)
set(_pch_test
    <QtTest/qabstractitemmodeltester.h> <QtTest/qbenchmark.h> <QtTest/qsignalspy.h> <QtTest/qtestcase.h>
    <QtTest/qtestdata.h> <QtTest/qtesteventloop.h> <QtTest/qtestsystem.h>)

set(_pch_anchor ${CMAKE_CURRENT_LIST_DIR}/pch/pchanchor.cpp)
function(_clampdesk_pch_target name headers)
    # Built only for the targets that reuse it (a release tree has no tests).
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${_pch_anchor})
    target_link_libraries(${name} PRIVATE ${ARGN} clampdesk_build_settings)
    target_precompile_headers(${name} PRIVATE ${headers})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()
_clampdesk_pch_target(clampdesk_pch_core "${_pch_core}" Qt5::Core)
_clampdesk_pch_target(clampdesk_pch_widgets "${_pch_widgets}" Qt5::Widgets)
_clampdesk_pch_target(clampdesk_pch_core_test "${_pch_core};${_pch_test}" Qt5::Core Qt5::Test)
_clampdesk_pch_target(clampdesk_pch_widgets_test "${_pch_widgets};${_pch_test}" Qt5::Widgets Qt5::Test)

# Whether target (or what it links, publicly or through a static library)
# links wanted.
function(_clampdesk_links target wanted result)
    set(found OFF)
    set(pending ${target})
    set(seen)
    while(pending AND NOT found)
        list(POP_FRONT pending current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(type ${current} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            if(link MATCHES "^\\$<LINK_ONLY:(.*)>$")
                continue()
            endif()
            if(link STREQUAL wanted)
                set(found ON)
            elseif(NOT link MATCHES "^\\$<")
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

function(_clampdesk_pch_targets_of directory result)
    get_directory_property(targets DIRECTORY ${directory} BUILDSYSTEM_TARGETS)
    get_directory_property(subdirectories DIRECTORY ${directory} SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        _clampdesk_pch_targets_of(${subdirectory} more)
        list(APPEND targets ${more})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

# Called once every target exists (at the end of the top-level CMakeLists).
function(clampdesk_apply_precompiled_headers)
    _clampdesk_pch_targets_of(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
           OR target MATCHES "^clampdesk_pch_")
            continue()
        endif()
        get_target_property(links ${target} LINK_LIBRARIES)
        if(NOT "clampdesk_build_settings" IN_LIST links)
            continue()
        endif()
        _clampdesk_links(${target} Qt5::Core uses_core)
        if(NOT uses_core)
            continue()
        endif()
        _clampdesk_links(${target} Qt5::Widgets uses_widgets)
        _clampdesk_links(${target} Qt5::Test uses_test)
        set(set core)
        if(uses_widgets)
            set(set widgets)
        endif()
        if(uses_test)
            string(APPEND set _test)
        endif()
        set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM clampdesk_pch_${set})
    endforeach()
endfunction()
