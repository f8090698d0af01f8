# Common settings every target of the tree shares: the include root, C++17 and warnings. The include root is the
# folder of the target's layer (cmake/layers.cmake), where a higher layer's header is not found. With
# VZ_LAYERED_INCLUDES off it is the repository's root, where any file finds any other: only to tell whether a fault
# comes from the layered roots.
option(VZ_LAYERED_INCLUDES "Give each target only its own layer and the layers below it as include root" ON)
add_library(vz_base INTERFACE)
if(VZ_LAYERED_INCLUDES)
    include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
    vz_use_layered_includes(vz_base MAP ${PROJECT_SOURCE_DIR}/cmake/layers.txt ROOT ${PROJECT_SOURCE_DIR})
else()
    target_include_directories(vz_base INTERFACE ${PROJECT_SOURCE_DIR})
endif()
target_compile_features(vz_base INTERFACE cxx_std_17)
target_compile_options(vz_base INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(vz_base INTERFACE VZ_VERSION_STRING="${PROJECT_VERSION}")

# mold links the programs in a fraction of GNU ld's time; take it where it is installed.
find_program(VZ_MOLD mold)
if(VZ_MOLD)
    target_link_options(vz_base INTERFACE -fuse-ld=mold)
endif()

if(VZ_SANITIZE)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        string(REGEX MATCH "^[0-9]+" vz_clang_major "${CMAKE_CXX_COMPILER_VERSION}")
        find_program(VZ_LLVM_SYMBOLIZER NAMES llvm-symbolizer-${vz_clang_major} llvm-symbolizer
                     HINTS /usr/lib/llvm-${vz_clang_major}/bin)
    endif()
    set(vz_sanitizers ${VZ_SANITIZE})
    set(vz_sanitizer_exceptions)
    if(VZ_SANITIZE STREQUAL "address")
        # Undefined behaviour is looked for in the same tree: it costs little beside AddressSanitizer. A report of
        # either ends the program, so that the test fails. The check of an object's dynamic type (vptr) is left
        # out: it needs each polymorphic class's type information in every program that calls through it, and
        # lower libraries call interfaces whose type information lies in a library above them (libcore/media calls
        # the render factory's), so that programs that link only the lower one would not link.
        set(vz_sanitizers address,undefined)
        set(vz_sanitizer_exceptions -fno-sanitize=vptr -fno-sanitize-recover=undefined
                                    -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/ubsan-ignore.txt)
        target_compile_definitions(vz_base INTERFACE VZ_ASAN=1)
    endif()
    # (The exceptions come after the list they take from.)
    target_compile_options(vz_base INTERFACE -fsanitize=${vz_sanitizers} ${vz_sanitizer_exceptions}
                                             -fno-omit-frame-pointer)
    target_link_options(vz_base INTERFACE -fsanitize=${vz_sanitizers})
    if(VZ_SANITIZE STREQUAL "thread")
        target_compile_definitions(vz_base INTERFACE VZ_TSAN=1)
        target_compile_options(vz_base INTERFACE -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/tsan-ignore.txt)
    endif()
endif()

# The precompiled headers of the libraries that link Qt (they share its -fPIC; a header precompiled with other
# options is not used).
add_library(vz_library_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/library_pch.cpp)
target_link_libraries(vz_library_pch PRIVATE vz_base Qt5::Core)
target_precompile_headers(vz_library_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/library_pch.h)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_include_directories(vz_library_pch SYSTEM PRIVATE
                               $<TARGET_PROPERTY:Qt5::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
endif()

# vz_set_up_moc(target)
# moc's output is compiled within the unity batches: a header that declares a Q_OBJECT, Q_GADGET or Q_NAMESPACE class
# has its moc output included at the end of a source of its library in the same folder, #include
# "moc_<header name>.cpp". Left to AUTOMOC, a library's moc output is compiled apart, in mocs_compilation.cpp, at the
# cost of one more compile (about half a second, for each of 180 libraries and in each tree). A header whose output no
# source includes stops the configuration, naming the line to add; mocs_compilation.cpp is then empty and compiled
# without the precompiled headers. Two kinds of header are left to mocs_compilation.cpp: one with no source of its
# library beside it, and one whose name another header of the library shares (two "moc_i_settings.cpp" would be one
# file). The include is never spelled with a folder: AUTOMOC finds the header of "<folder>/moc_<name>.cpp" through the
# include directories, which under layered include roots (cmake/layers.cmake) hold links, not the header itself, and
# would then compile its output twice. A library with no such class runs no moc at all. The sources are read as
# AUTOMOC reads them: each of the target's files, and the header next to each .cpp; at the end of the folder
# (vz_add_library defers the call), after the sources that target_sources adds. A library with a source that does not
# exist yet (generated) is left as AUTOMOC sets it up.
function(vz_set_up_moc name)
    get_target_property(automoc ${name} AUTOMOC)
    if(NOT automoc)
        return()
    endif()
    get_target_property(sources ${name} SOURCES)
    set(inputs)
    foreach(source ${sources})
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(NOT EXISTS "${path}")
            return()
        endif()
        list(APPEND inputs "${path}")
        if(path MATCHES "^(.*)\\.cpp$")
            foreach(header "${CMAKE_MATCH_1}.h" "${CMAKE_MATCH_1}_p.h")
                if(EXISTS "${header}")
                    list(APPEND inputs "${header}")
                endif()
            endforeach()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES inputs)
    set(any_moc OFF)
    set(needed)
    set(included)
    set(source_folders)
    foreach(path ${inputs})
        file(STRINGS "${path}" moc_lines REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)([^A-Za-z0-9_]|$)")
        get_filename_component(folder "${path}" DIRECTORY)
        if(moc_lines)
            set(any_moc ON)
        endif()
        if(path MATCHES "\\.cpp$")
            # A source's own class is moc'ed into <name>.moc, which AUTOMOC requires it to include.
            list(APPEND source_folders "${folder}")
            file(STRINGS "${path}" includes REGEX "^#include \"([^\"]*/)?moc_[^\"/]+\\.cpp\"")
            foreach(line ${includes})
                string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" file "${line}")
                if(file MATCHES "/")
                    message(FATAL_ERROR "${path}: #include \"${file}\" names a folder; include moc's output of a "
                                        "header from a source beside it, by its name alone, or leave it to "
                                        "mocs_compilation.cpp (cmake/Vezmora.cmake, vz_set_up_moc)")
                endif()
                list(APPEND included "${folder}/${file}")
            endforeach()
        elseif(moc_lines)
            get_filename_component(base "${path}" NAME_WLE)
            list(APPEND needed "${folder}/moc_${base}.cpp")
        endif()
    endforeach()
    if(NOT any_moc)
        set_target_properties(${name} PROPERTIES AUTOMOC OFF)
        return()
    endif()
    set(names)
    foreach(moc ${needed})
        get_filename_component(file "${moc}" NAME)
        list(APPEND names "${file}")
    endforeach()
    set(apart OFF)
    foreach(moc ${needed})
        get_filename_component(file "${moc}" NAME)
        get_filename_component(folder "${moc}" DIRECTORY)
        set(same "${names}")
        list(FILTER same INCLUDE REGEX "^${file}$")
        list(LENGTH same sharing)
        if(NOT folder IN_LIST source_folders OR sharing GREATER 1)
            set(apart ON)
        elseif(NOT moc IN_LIST included)
            string(REGEX REPLACE "^(.*)/moc_([^/]*)\\.cpp$" "\\1/\\2.h" header "${moc}")
            message(FATAL_ERROR "${header} declares a class for moc, and no source of ${name} includes its output: "
                                "add #include \"${file}\" at the end of a source beside it "
                                "(cmake/Vezmora.cmake, vz_set_up_moc)")
        endif()
    endforeach()
    if(NOT apart)
        set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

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
    if("${ARG_PUBLIC};${ARG_PRIVATE}" MATCHES "Qt5::")
        target_precompile_headers(${name} REUSE_FROM vz_library_pch)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            target_include_directories(${name} SYSTEM PRIVATE
                                       $<TARGET_PROPERTY:Qt5::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
        endif()
    endif()
    # (A deferred call reads its arguments when it runs: the name goes in as text.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL vz_set_up_moc [[${name}]])")
    if(VZ_CONCURRENCY_TESTS_ONLY)
        # The ThreadSanitizer tree builds only what its test programs link.
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endfunction()

# vz_reuse_library_pch(folder)
# The programs of a folder and its subfolders (the application, the tools, the benchmarks) compile with the
# libraries' options, so they load the libraries' precompiled headers too: a third less time for each of them. A
# program that takes a package's flags from pkg-config (a -D_REENTRANT, say) could not use them, and is left out.
function(vz_reuse_library_pch folder)
    get_directory_property(targets DIRECTORY ${folder} BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(own ${target} PRECOMPILE_HEADERS)
        get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        get_target_property(libs ${target} LINK_LIBRARIES)
        if(type STREQUAL "EXECUTABLE" AND NOT own AND NOT reused AND NOT "${libs}" MATCHES "PkgConfig::")
            target_precompile_headers(${target} REUSE_FROM vz_library_pch)
            if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
                target_include_directories(${target} SYSTEM PRIVATE
                                           $<TARGET_PROPERTY:Qt5::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
            endif()
        endif()
    endforeach()
    get_directory_property(subfolders DIRECTORY ${folder} SUBDIRECTORIES)
    foreach(subfolder ${subfolders})
        vz_reuse_library_pch(${subfolder})
    endforeach()
endfunction()

# Tests
#
# vz_add_test(name SOURCES ... LIBS ... [CONCURRENCY] [XVFB] [MOC] [TIMEOUT seconds] [LOCK name] [ENV VAR=value ...]
#             [DEFINES NAME=value ...] [DEPENDS target ...] [ALONE suite ...])
#
# Every test folder builds ONE test program (tests/libcore/misc -> libcore_misc_tests) from the sources of all its
# vz_add_test calls; a program per file would cost a link of its own each. Each call's tests still run apart: ctest
# gets one entry per test suite of its sources, named <name>.<suite>, each run in a process of its own through
# tests/support/run-test.sh (a fresh, empty home folder; with XVFB a display of its own) with the call's environment
# and timeout, under tests/support/test_reaper.cpp, which ends whatever the entry leaves running.
#
# How many entries share a core is measured, not declared: tests/test-load.txt holds each entry's wall and processor
# time from a run of scripts/build-cost. ctest runs with VZ_TEST_SLOTS_PER_CORE slots per core (scripts/common.sh
# reads the number from the build folder), and an entry takes as many slots as the share of a core it used: one that
# mostly waits (for a server, a display, a real-time peer) takes one and runs beside others, one that computes takes
# a whole core's slots, one that computes on several threads up to two cores'. An entry not measured yet takes one
# core. The measured wall time is also its COST, so that ctest starts the long entries first instead of leaving them
# for the end of the run.
#
# LOCK names a resource the call's entries hold while they run: entries of the same name never run side by side (the
# tests that encode at real pace, and the sound tests that keep time, under "media-pace"). ALONE names suites that
# run with no other entry beside them: those that measure a real-time peer's pace over many seconds, which a machine
# busy with other tests would starve.
#
# CONCURRENCY marks the tests that also run in the ThreadSanitizer build; MOC runs moc on the program's sources
# (needed when a test declares a Q_OBJECT class of its own). DEFINES are compile definitions of the call's sources
# alone; a source with DEFINES of its own is compiled outside the unity batches, so the pictures folder comes in the
# environment (VZ_TEST_PICTURES), paths of programs and files come in ENV (generator expressions work there too), and
# DEFINES are kept for values that must stay out of the environment (the build's keys come through the headers the
# areas generate, such as libcore/misc/build_values.h, so that their sources stay in the batches too). A source that
# needs its own start (an application object, an environment set before Qt reads it) names it with VZ_TEST_MAIN(name)
# or VZ_USE_TEST_MAIN(name) (tests/support/test_main.h); its entries run with that start.
#
# Suites are found in the sources by their TEST, TEST_F, TEST_P, TYPED_TEST and TYPED_TEST_P lines; a suite name
# must belong to one call of its folder, and a test name to one file. A further entry per program,
# <program>.suites, fails when the program holds a suite that no entry runs, so that no test is left out silently.
function(vz_add_test name)
    cmake_parse_arguments(ARG "CONCURRENCY;XVFB;MOC" "TIMEOUT;LOCK" "SOURCES;LIBS;ENV;DEFINES;DEPENDS;ALONE" ${ARGN})
    if(VZ_CONCURRENCY_TESTS_ONLY AND NOT ARG_CONCURRENCY)
        return()
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 60)
    endif()
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" "_" program "${folder}_tests")

    get_directory_property(started VZ_TEST_PROGRAM)
    if(NOT started)
        set_directory_properties(PROPERTIES VZ_TEST_PROGRAM ${program})
        cmake_language(DEFER CALL vz_finish_test_program)
    endif()
    set_property(DIRECTORY APPEND PROPERTY VZ_TEST_SOURCES ${ARG_SOURCES})
    set_property(DIRECTORY APPEND PROPERTY VZ_TEST_LIBS ${ARG_LIBS})
    set_property(DIRECTORY APPEND PROPERTY VZ_TEST_DEPENDS ${ARG_DEPENDS})
    if(ARG_MOC)
        set_directory_properties(PROPERTIES VZ_TEST_MOC ON)
    endif()
    if(ARG_DEFINES)
        set_property(SOURCE ${ARG_SOURCES} APPEND PROPERTY COMPILE_DEFINITIONS ${ARG_DEFINES})
    endif()

    # The suites and the start the sources name.
    set(suites)
    set(start)
    foreach(source ${ARG_SOURCES})
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        # Generated sources (compiled resources) hold no tests, and need not exist yet.
        string(FIND "${path}" "${PROJECT_BINARY_DIR}/" in_build)
        if(NOT source MATCHES "\\.cpp$" OR in_build EQUAL 0)
            continue()
        endif()
        file(STRINGS "${path}" lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|VZ_TEST_MAIN|VZ_USE_TEST_MAIN)[ \t]*\\(")
        foreach(line IN LISTS lines)
            if(line MATCHES "^[ \t]*VZ(_USE)?_TEST_MAIN[ \t]*\\([ \t]*([A-Za-z0-9_]+)")
                set(named ${CMAKE_MATCH_2})
                if(start AND NOT start STREQUAL named)
                    message(FATAL_ERROR "${name}: its sources name two test starts, ${start} and ${named}")
                endif()
                set(start ${named})
            elseif(line MATCHES "^[ \t]*[A-Z_]+[ \t]*\\([ \t]*([A-Za-z0-9_]+)[ \t]*,[ \t]*([A-Za-z0-9_]+)")
                set(suite ${CMAKE_MATCH_1})
                set(test ${CMAKE_MATCH_2})
                # Two files of one program with the same test name would both run under a filter that names one
                # of them (a child process started by its full name, say).
                get_directory_property(owner VZ_TEST_CASE_${suite}.${test})
                if(owner AND NOT owner STREQUAL source)
                    message(FATAL_ERROR "The test ${suite}.${test} is in both ${owner} and ${source}: rename one")
                endif()
                set_directory_properties(PROPERTIES VZ_TEST_CASE_${suite}.${test} ${source})
                if(NOT test MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
                    list(APPEND suites ${suite})
                endif()
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    if(NOT suites)
        message(FATAL_ERROR "${name}: no test suite found in ${ARG_SOURCES}")
    endif()

    set(wrapper_args)
    if(ARG_XVFB)
        list(APPEND wrapper_args --xvfb)
    endif()
    set(labels unit)
    if(ARG_CONCURRENCY)
        list(APPEND labels concurrency)
    endif()
    set(tsan_options "halt_on_error=1 second_deadlock_stack=1 suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp")
    if(VZ_LLVM_SYMBOLIZER)
        # Without a symbolizer the reports name no function, and no suppression matches.
        string(APPEND tsan_options " external_symbolizer_path=${VZ_LLVM_SYMBOLIZER}")
    endif()
    set(environment "QT_QPA_PLATFORM=offscreen" "VZ_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        "VZ_TEST_PICTURES=${CMAKE_CURRENT_BINARY_DIR}/pictures" "VZ_TEST_FIXTURE_CACHE=${PROJECT_BINARY_DIR}/test-fixtures"
        "GST_REGISTRY=${PROJECT_BINARY_DIR}/test-fixtures/gstreamer-registry.bin"
        "TSAN_OPTIONS=${tsan_options}" ${ARG_ENV})
    if(VZ_SANITIZE STREQUAL "address")
        # Under AddressSanitizer every program and library runs about twice as slowly.
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 2")
    endif()
    if(start)
        list(APPEND environment "VZ_TEST_MAIN=${start}")
    endif()
    foreach(suite ${suites})
        get_directory_property(owner VZ_TEST_SUITE_${suite})
        if(owner)
            message(FATAL_ERROR "Test suite ${suite} is in both ${owner} and ${name}: give one of them another name")
        endif()
        set_directory_properties(PROPERTIES VZ_TEST_SUITE_${suite} ${name})
        # A plain suite, a parameterised one (<instantiation>/<suite>) and a typed one (<suite>/<type index>).
        # Entries that keep real time (a lock, or alone) run at the normal priority, the others below it.
        # An entry that runs alone also pauses scripts/test's ThreadSanitizer build while it runs (--alone).
        set(priority --nice=5)
        if(suite IN_LIST ARG_ALONE)
            set(priority --alone)
        elseif(ARG_LOCK)
            set(priority)
        endif()
        set(entry_environment ${environment})
        if(VZ_SANITIZE STREQUAL "address")
            vz_address_sanitizer_environment(sanitizer_environment ${name}.${suite})
            list(APPEND entry_environment ${sanitizer_environment})
        endif()
        add_test(NAME ${name}.${suite}
                 COMMAND $<TARGET_FILE:vz_test_reaper> ${priority} ${program} ${name}.${suite}
                         sh ${PROJECT_SOURCE_DIR}/tests/support/run-test.sh ${wrapper_args} $<TARGET_FILE:${program}>
                         "--gtest_filter=${suite}.*:${suite}/*:*/${suite}.*:*/${suite}/*")
        set_tests_properties(${name}.${suite} PROPERTIES
            TIMEOUT ${ARG_TIMEOUT}
            LABELS "${labels}"
            ENVIRONMENT "${entry_environment}")
        vz_set_test_load(${name}.${suite})
        if(ARG_LOCK)
            set_tests_properties(${name}.${suite} PROPERTIES RESOURCE_LOCK ${ARG_LOCK})
        endif()
        if(suite IN_LIST ARG_ALONE)
            set_tests_properties(${name}.${suite} PROPERTIES RUN_SERIAL TRUE)
        endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY VZ_TEST_SUITES ${suites})
endfunction()

# vz_address_sanitizer_environment(<variable> <entry>)
# The sanitizer options of an entry of the AddressSanitizer tree, for every program the entry runs, the test program
# and those it starts. Each program writes its reports to <build>/sanitizer-reports/<entry>.<program>.<pid> rather
# than to its standard error, so that a report of a helper whose output a test reads or drops is kept all the same,
# and scripts/test --asan finds them all. A report ends the program with a failure: a memory fault or undefined
# behaviour at once, a leak at its exit. Leaks whose allocation lies wholly inside a system library (the OpenGL
# driver, fontconfig, GLib, PipeWire) are suppressed by tests/support/lsan.supp; our own are mended.
function(vz_address_sanitizer_environment variable entry)
    set(reports "${PROJECT_BINARY_DIR}/sanitizer-reports")
    # The folder must exist before any program writes there: the run-time ends a program whose log it cannot open.
    file(MAKE_DIRECTORY "${reports}")
    set(common "log_path=${reports}/${entry} log_exe_name=1")
    if(VZ_LLVM_SYMBOLIZER)
        string(APPEND common " external_symbolizer_path=${VZ_LLVM_SYMBOLIZER}")
    endif()
    # A request for more memory than there is fails as it would without the sanitizer (null, or std::bad_alloc),
    # which the tests of oversized inputs expect, instead of ending the program. Freed memory is held back 8 MiB at
    # most before it is reused (256 by default): the tests that bound a hostile input's memory measure the process's
    # peak, which the default quarantine alone raised past their bounds.
    set(asan "${common} detect_leaks=1 detect_stack_use_after_return=1 check_initialization_order=1"
             " strict_init_order=1 allocator_may_return_null=1 quarantine_size_mb=8")
    string(REPLACE ";" "" asan "${asan}")
    set(${variable} "ASAN_OPTIONS=${asan}" "UBSAN_OPTIONS=${common} print_stacktrace=1 halt_on_error=1"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp print_suppressions=0" PARENT_SCOPE)
endfunction()

# Four slots per core: an entry that mostly waits takes one slot and runs beside the others, one that computes takes
# as many as its share of a core. On 2 cores the main tree's tests take 18.5 minutes instead of 31. The entries that
# lost their pace beside the others at first (sound recorded for a set time, a tone shorter than the test, peers and
# popups with deadlines a busy machine missed, a state read that a fast thread had already left) wait for what they
# check.
set(VZ_TEST_SLOTS_PER_CORE 4)

# vz_read_test_load(): the measured load of the entries of this tree (the "tsan" or the "main" lines of
# tests/test-load.txt), kept as the global property VZ_TEST_LOAD_<entry> = "<wall ms>;<processor ms>".
function(vz_read_test_load)
    if(VZ_SANITIZE STREQUAL "thread")
        set(tree tsan)
    else()
        set(tree main)
    endif()
    set(file "${PROJECT_SOURCE_DIR}/tests/test-load.txt")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    file(STRINGS "${file}" lines REGEX "^${tree} ")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[a-z]+ ([^ ]+) ([0-9]+) ([0-9]+)$")
            set_property(GLOBAL PROPERTY VZ_TEST_LOAD_${CMAKE_MATCH_1} "${CMAKE_MATCH_2};${CMAKE_MATCH_3}")
        endif()
    endforeach()
    file(WRITE "${PROJECT_BINARY_DIR}/vz-test-slots-per-core" "${VZ_TEST_SLOTS_PER_CORE}\n")
endfunction()

# vz_set_test_load(entry): PROCESSORS and COST of an entry from its measured load.
function(vz_set_test_load entry)
    get_property(load GLOBAL PROPERTY VZ_TEST_LOAD_${entry})
    set(slots ${VZ_TEST_SLOTS_PER_CORE})
    if(load)
        list(GET load 0 wall)
        list(GET load 1 cpu)
        if(wall LESS 1)
            set(wall 1)
        endif()
        # The share of a core in slots, to the nearest, from one slot to two cores' worth. (Rounded up, the entries of
        # a 2-core run kept its cores 69 % busy.)
        math(EXPR slots "(2 * ${cpu} * ${VZ_TEST_SLOTS_PER_CORE} + ${wall}) / (2 * ${wall})")
        math(EXPR most "2 * ${VZ_TEST_SLOTS_PER_CORE}")
        if(slots LESS 1)
            set(slots 1)
        elseif(slots GREATER most)
            set(slots ${most})
        endif()
        set_tests_properties(${entry} PROPERTIES COST ${wall})
    endif()
    set_tests_properties(${entry} PROPERTIES PROCESSORS ${slots})
endfunction()

# The common start of every test program and the precompiled headers they share, and the process every test entry
# runs under; made once, in tests/support.
function(vz_add_test_common)
    vz_read_test_load()
    add_executable(vz_test_reaper ${PROJECT_SOURCE_DIR}/tests/support/test_reaper.cpp)
    target_link_libraries(vz_test_reaper PRIVATE vz_base)
    add_library(vz_test_main OBJECT ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp
                                    ${PROJECT_SOURCE_DIR}/tests/support/test_main.h)
    add_library(vz_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/support/test_pch.cpp)
    foreach(target vz_test_main vz_test_pch)
        target_link_libraries(${target} PUBLIC vz_base Qt5::Core Qt5::Gui Qt5::Test GTest::gmock GTest::gtest)
        target_compile_options(${target} PRIVATE -O0 -g0)
    endforeach()
    target_precompile_headers(vz_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_pch.h)
    # Clang's header holds the widget headers too (tests/support/test_pch.h), and clang looks them up again in
    # every file that uses it: their folders, without QT_WIDGETS_LIB, for the header and all the test programs.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_include_directories(vz_test_pch SYSTEM PRIVATE
                                   $<TARGET_PROPERTY:Qt5::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
        target_include_directories(vz_test_main SYSTEM PRIVATE
                                   $<TARGET_PROPERTY:Qt5::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
    target_precompile_headers(vz_test_main REUSE_FROM vz_test_pch)
endfunction()

# Deferred to the end of a test folder's CMakeLists.txt: builds the folder's program from all its calls.
function(vz_finish_test_program)
    get_directory_property(program VZ_TEST_PROGRAM)
    get_directory_property(sources VZ_TEST_SOURCES)
    get_directory_property(libs VZ_TEST_LIBS)
    get_directory_property(depends VZ_TEST_DEPENDS)
    get_directory_property(moc VZ_TEST_MOC)
    get_directory_property(suites VZ_TEST_SUITES)
    list(REMOVE_DUPLICATES sources)
    list(REMOVE_DUPLICATES libs)

    add_executable(${program} ${sources} $<TARGET_OBJECTS:vz_test_main>)
    if(moc)
        set_target_properties(${program} PROPERTIES AUTOMOC ON)
    endif()
    target_link_libraries(${program} PRIVATE vz_base ${libs} vz_test_support Qt5::Core Qt5::Gui Qt5::Test
                                             GTest::gmock GTest::gtest)
    # The test code itself is thin glue around the libraries (which keep the build's optimisation); compiled
    # unoptimised and without debug information it builds in less than half the time.
    target_compile_options(${program} PRIVATE -O0 -g0)
    target_precompile_headers(${program} REUSE_FROM vz_test_pch)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_include_directories(${program} SYSTEM PRIVATE
                                   $<TARGET_PROPERTY:Qt5::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
    if(depends)
        add_dependencies(${program} ${depends})
    endif()

    # Entries that run one at a time (alone, or holding a lock) are put first, the longest first: left to their own
    # times, the short ones of a lock came last and ran one after another with the machine idle beside them. (ctest
    # itself still starts those that run alone only once nothing else is left to start.) Here, after the folder's own
    # set_tests_properties calls.
    get_directory_property(entries TESTS)
    foreach(entry IN LISTS entries)
        get_test_property(${entry} RUN_SERIAL serial)
        get_test_property(${entry} RESOURCE_LOCK lock)
        if(serial OR lock)
            get_test_property(${entry} COST cost)
            if(NOT cost)
                set(cost 0)
            endif()
            math(EXPR cost "${cost} + 1000000000")
            set_tests_properties(${entry} PROPERTIES COST ${cost})
        endif()
    endforeach()

    string(REPLACE ";" "\n" suite_lines "${suites}")
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${program}.suites" "${suite_lines}\n")
    add_test(NAME ${program}.suites
             COMMAND $<TARGET_FILE:vz_test_reaper> ${program} ${program}.suites $<TARGET_FILE:${program}>
                     "--vz-expect-suites=${CMAKE_CURRENT_BINARY_DIR}/${program}.suites")
    set_tests_properties(${program}.suites PROPERTIES TIMEOUT 30 LABELS unit ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                                       PROCESSORS 1)
endfunction()
