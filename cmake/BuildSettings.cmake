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
# gets tests/support/tsan_qtsync.cpp, which shows the tool what Qt orders for
# our code (its locks, thread joins, pool tasks, event queues). A no-op in
# other builds.
function(clampdesk_tsan_program target)
    if(CLAMPDESK_TSAN)
        target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/tsan_qtsync.cpp)
        target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
        set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    endif()
endfunction()
