# Warnings, Qt defines and sanitizers shared by every target of ours.
# Our targets link clampdesk_build_settings; third-party code never does.

option(CLAMPDESK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(CLAMPDESK_TSAN "Build with ThreadSanitizer" OFF)

if(CLAMPDESK_SANITIZE AND CLAMPDESK_TSAN)
    message(FATAL_ERROR "CLAMPDESK_SANITIZE and CLAMPDESK_TSAN cannot be combined")
endif()

add_library(clampdesk_build_settings INTERFACE)

target_compile_options(clampdesk_build_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual)

target_compile_definitions(clampdesk_build_settings INTERFACE
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_FOREACH
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_BEFORE=0x050F00)

# A release build (the Debian package's) takes Debian's hardening flags from
# dpkg-buildflags: stack protector, fortified functions, read-only relocations
# bound at start. Optimisation and debug information stay the build type's.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT CLAMPDESK_SANITIZE AND NOT CLAMPDESK_TSAN)
    set(_hardening_default ON)
else()
    set(_hardening_default OFF)
endif()
option(CLAMPDESK_HARDENING "Compile and link with the hardening flags of dpkg-buildflags" ${_hardening_default})
if(CLAMPDESK_HARDENING)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(_flags UNIX_COMMAND "${_flags}")
        list(FILTER _flags EXCLUDE REGEX "^(-g.*|-O.*|-f(file|debug|macro)-prefix-map=.*)$")
        set(_hardening_${kind} ${_flags})
    endforeach()
    add_compile_options(${_hardening_CPPFLAGS} ${_hardening_CXXFLAGS})
    add_link_options(${_hardening_LDFLAGS})
endif()

if(CLAMPDESK_SANITIZE)
    set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${_san})
    add_link_options(${_san})
endif()

if(CLAMPDESK_TSAN)
    set(_san -fsanitize=thread -fno-omit-frame-pointer)
    add_compile_options(${_san})
    add_link_options(${_san})
endif()

# Qt is not built with ThreadSanitizer: in such a build every program of ours
# gets tsan/tsan_qtsync.cpp, which shows the tool what Qt orders for our code
# (its locks, thread joins, pool tasks, event queues). The program exports its
# symbols so that calls from our shared libraries reach the shim too.
if(CLAMPDESK_TSAN)
    add_library(clampdesk_tsan_qtsync OBJECT ${CMAKE_CURRENT_LIST_DIR}/tsan/tsan_qtsync.cpp)
    target_link_libraries(clampdesk_tsan_qtsync PRIVATE Qt5::Core)
    set_target_properties(clampdesk_tsan_qtsync PROPERTIES AUTOMOC OFF)
    set(_program $<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>)
    target_sources(clampdesk_build_settings INTERFACE $<${_program}:$<TARGET_OBJECTS:clampdesk_tsan_qtsync>>)
    target_link_libraries(clampdesk_build_settings INTERFACE $<${_program}:${CMAKE_DL_LIBS}>)
    target_link_options(clampdesk_build_settings INTERFACE $<${_program}:-rdynamic>)
endif()
