# SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
# Helpers shared by every folder of the tree.

function(zolvo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(ZOLVO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# zolvo_library(<name> SOURCES ... [LIBS ...]): one library per layer or subsystem. Headers are
# included from the top of the tree ("platform/db/Session.h").
function(zolvo_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    zolvo_warnings(${name})
endfunction()

# The offscreen screen of the tests is a common laptop's, 1280 x 800: windows keep to their
# screen, and the plugin's own 800 x 600 would squeeze them.
set(ZOLVO_TEST_ENV
    "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/offscreen-screen.json"
    "QT_LOGGING_RULES=qt.qpa.*=false")

# zolvo_test(<name> SOURCES ... [LIBS ...]): a QtTest executable registered as one test.
function(zolvo_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    zolvo_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ZOLVO_TEST_ENV}")
endfunction()

# zolvo_db_test(<name> SOURCES ... [LIBS ...]): a QtTest executable that touches a database, run
# once per backend as <name>.sqlite and <name>.postgres (ZOLVO_TEST_BACKEND tells it which).
function(zolvo_db_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test zolvo_testsupport ${ARG_LIBS})
    zolvo_warnings(${name})
    foreach(backend sqlite postgres)
        add_test(NAME ${name}.${backend} COMMAND ${name})
        set_tests_properties(${name}.${backend} PROPERTIES
            ENVIRONMENT "${ZOLVO_TEST_ENV};ZOLVO_TEST_BACKEND=${backend}")
    endforeach()
endfunction()
