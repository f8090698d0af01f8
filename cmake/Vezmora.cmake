# Common settings every target of the tree shares: the repository root as include root, C++17 and warnings.
add_library(vz_base INTERFACE)
target_include_directories(vz_base INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_features(vz_base INTERFACE cxx_std_17)
target_compile_options(vz_base INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(vz_base INTERFACE VZ_VERSION_STRING="${PROJECT_VERSION}")

if(VZ_SANITIZE)
    target_compile_options(vz_base INTERFACE -fsanitize=${VZ_SANITIZE} -fno-omit-frame-pointer)
    target_link_options(vz_base INTERFACE -fsanitize=${VZ_SANITIZE})
    if(VZ_SANITIZE STREQUAL "thread")
        target_compile_definitions(vz_base INTERFACE VZ_TSAN=1)
    endif()
endif()

# vz_add_library(name SOURCES ... [PUBLIC deps ...] [PRIVATE deps ...])
# One static library per area of the tree.
function(vz_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    set(compiled ${ARG_SOURCES})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(NOT compiled)
        # An area that has only headers so far.
        add_library(${name} INTERFACE ${ARG_SOURCES})
        target_link_libraries(${name} INTERFACE vz_base ${ARG_PUBLIC})
        return()
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC vz_base ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# vz_add_test(name SOURCES ... LIBS ... [CONCURRENCY] [XVFB] [MOC] [TIMEOUT seconds] [ENV VAR=value ...])
# A GoogleTest executable run by ctest through tests/support/run-test.sh, which gives every run a fresh,
# empty home folder (HOME and the XDG folders point into it) so no test touches the real one.
# CONCURRENCY marks the tests that also run in the ThreadSanitizer build; MOC runs moc on the test's own sources
# (only needed when a test declares a Q_OBJECT class of its own).
function(vz_add_test name)
    cmake_parse_arguments(ARG "CONCURRENCY;XVFB;MOC" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    if(VZ_CONCURRENCY_TESTS_ONLY AND NOT ARG_CONCURRENCY)
        return()
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 60)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_MOC)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
    target_link_libraries(${name} PRIVATE vz_base ${ARG_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
    # The test code itself is thin glue around the libraries (which keep the build's optimisation); compiled
    # unoptimised and without debug information it builds in less than half the time.
    target_compile_options(${name} PRIVATE -O0 -g0)
    set(wrapper_args)
    if(ARG_XVFB)
        list(APPEND wrapper_args --xvfb)
    endif()
    add_test(NAME ${name}
             COMMAND sh ${PROJECT_SOURCE_DIR}/tests/support/run-test.sh ${wrapper_args} $<TARGET_FILE:${name}>)
    set(labels unit)
    if(ARG_CONCURRENCY)
        list(APPEND labels concurrency)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${labels}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VZ_SOURCE_DIR=${PROJECT_SOURCE_DIR};TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp;${ARG_ENV}")
endfunction()
