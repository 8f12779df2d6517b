# Shared build rules for every library and executable of the project.

function(pravix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
  # -Wnull-dereference is left out: at -O2 GCC 12 reports false positives inside nlohmann-json.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Graphene's and GTK's initializer macros (GRAPHENE_RECT_INIT) expand to C99 compound literals.
    target_compile_options(${target} PRIVATE -Wno-c99-extensions)
  endif()
  if(PRAVIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Our programs host engines built apart from them (JavaScriptCore, WebKit, GTK). Those export their
# own copies of inline C++ library code (std::shared_ptr's control block, for one), and a program
# that exported its copies too would take their calls: under the sanitizers the engine's objects
# then meet instrumented code that checks them against types the engine never described to it.
# So inline functions stay hidden in every target, and the programs export nothing beyond what
# the linker must.
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# pravix_keep_program_symbols_private(<imported target>...)
# Drops -Wl,--export-dynamic from pkg-config targets: libsoup's (and so WebKitGTK's) flags pass it
# on from GModule for programs that look up their own functions by name, which ours never do.
function(pravix_keep_program_symbols_private)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      get_target_property(options ${target} INTERFACE_LINK_OPTIONS)
      if(options)
        list(REMOVE_ITEM options "-Wl,--export-dynamic")
        set_target_properties(${target} PROPERTIES INTERFACE_LINK_OPTIONS "${options}")
      endif()
    endif()
  endforeach()
endfunction()

# pravix_programs_export_nothing(<imported target>...)
# Programs that link these export none of their own symbols. Hidden inline functions are not
# enough: an inline function that the C++ library declares without `inline` in its class (such as
# std::filesystem::path::filename) keeps default visibility, and the linker exports the program's
# copy whenever a loaded library, here JavaScriptCore, defines one too.
function(pravix_programs_export_nothing)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_OPTIONS
        "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/ProgramExports.map")
      if(PRAVIX_ASAN_RUNTIME_DIR)
        set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_OPTIONS
          "$<$<BOOL:$<TARGET_PROPERTY:PRAVIX_SANITIZED>>:-shared-libasan>"
          "$<$<BOOL:$<TARGET_PROPERTY:PRAVIX_SANITIZED>>:-Wl,-rpath,${PRAVIX_ASAN_RUNTIME_DIR}>")
      endif()
    endif()
  endforeach()
endfunction()

# clang links its sanitizer runtime into each program unless told otherwise, and the runtime's
# malloc, free and the other functions it intercepts then live in the program: a program that
# exports nothing (pravix_programs_export_nothing) would leave GLib and WebKit on the C library's
# allocator while the program frees their memory with the sanitizer's. Such programs link the
# shared runtime, as GCC does, which keeps them in a library of their own. (Others keep the
# built-in runtime: libFuzzer's programs need it.)
if(PRAVIX_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
    OUTPUT_VARIABLE PRAVIX_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(PRAVIX_ASAN_RUNTIME_DIR "${PRAVIX_ASAN_RUNTIME}" DIRECTORY)
endif()

function(pravix_sanitize target)
  if(PRAVIX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    set_property(TARGET ${target} PROPERTY PRAVIX_SANITIZED ON)
  endif()
endfunction()

# pravix_fuzz_coverage(<target>)
# In a sanitized build that builds the fuzz targets too, compiles <target> with the coverage
# instrumentation that guides libFuzzer (a fuzz-only build instruments everything already).
function(pravix_fuzz_coverage target)
  if(PRAVIX_FUZZ AND PRAVIX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# Precompiled headers (PRAVIX_PCH): the JSON library, the test framework and the common standard
# headers cost several seconds in every file that reaches them, so each is compiled once for the
# whole build. pravix_shared_headers() makes two holders of precompiled headers, one for the
# libraries and one for the tests, compiled with the very options of the targets that reuse them
# (a precompiled header only serves files compiled with its sanitizer options).
set(PRAVIX_COMMON_HEADERS <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory>
  <mutex> <optional> <set> <span> <string> <string_view> <unordered_map> <utility> <variant> <vector>
  <nlohmann/json.hpp>)

function(pravix_shared_headers)
  if(NOT PRAVIX_PCH)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PRAVIX_PCH shares one precompiled header among targets, which needs clang")
  endif()
  set(source ${PROJECT_BINARY_DIR}/pravix_shared_headers.cpp)
  file(WRITE ${source} "// holds the precompiled headers only\n")
  add_library(pravix_pch_library STATIC ${source})
  target_link_libraries(pravix_pch_library PRIVATE nlohmann_json::nlohmann_json)
  pravix_warnings(pravix_pch_library)
  pravix_sanitize(pravix_pch_library)
  pravix_fuzz_coverage(pravix_pch_library)
  target_precompile_headers(pravix_pch_library PRIVATE ${PRAVIX_COMMON_HEADERS})
  # Without a time stamp in the header a compiler cache can keep the files that use it.
  target_compile_options(pravix_pch_library PRIVATE -pthread -Xclang -fno-pch-timestamp)

  add_library(pravix_pch_tests STATIC ${source})
  target_link_libraries(pravix_pch_tests PRIVATE nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
  pravix_warnings(pravix_pch_tests)
  pravix_sanitize(pravix_pch_tests)
  target_precompile_headers(pravix_pch_tests PRIVATE ${PRAVIX_COMMON_HEADERS} <gtest/gtest.h>
    <gmock/gmock.h>)
  target_compile_options(pravix_pch_tests PRIVATE -pthread -Xclang -fno-pch-timestamp)
endfunction()

# pravix_use_shared_headers(<target> <holder>): <target> compiles with <holder>'s precompiled
# headers. Thread support is part of what a precompiled header must agree on: every side has it.
# So are the processor features that GTK's compile flags name (-msse2): targets that use GTK
# compile the same headers for themselves.
function(pravix_use_shared_headers target holder)
  if(NOT PRAVIX_PCH)
    return()
  endif()
  target_compile_options(${target} PRIVATE -pthread)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if("PkgConfig::GTK" IN_LIST libraries OR "pravix_desktop" IN_LIST libraries)
    get_target_property(headers ${holder} PRECOMPILE_HEADERS)
    target_precompile_headers(${target} PRIVATE ${headers})
  else()
    target_precompile_headers(${target} REUSE_FROM ${holder})
  endif()
endfunction()

# pravix_test_headers(<target>): a test program compiles with the tests' precompiled headers.
function(pravix_test_headers target)
  pravix_use_shared_headers(${target} pravix_pch_tests)
endfunction()

# pravix_library(<name> [DIRS dir...] [DEPS target...] [EXCLUDE regex])
# A static library made of every .cpp file in the given folders (default: this folder).
function(pravix_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;DEPS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    # A folder that holds only headers so far still makes a library that others can link.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${placeholder} "// no sources yet\n")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  pravix_warnings(${name})
  pravix_sanitize(${name})
  pravix_fuzz_coverage(${name})
  pravix_use_shared_headers(${name} pravix_pch_library)
endfunction()

# pravix_test(<name> DIRS dir... DEPS target... [LABELS label...] [ONE_PROCESS_PER_CASE])
# A GoogleTest executable made of every .cpp file in the folders, registered with CTest. Its cases
# run together in one process unless ONE_PROCESS_PER_CASE says each needs a process of its own.
function(pravix_test name)
  cmake_parse_arguments(ARG "ONE_PROCESS_PER_CASE" "" "DIRS;DEPS;LABELS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  pravix_warnings(${name})
  pravix_sanitize(${name})
  pravix_test_headers(${name})
  # A position independent test program spends about half of its start (under the sanitizers)
  # applying over a million relocations to itself. Test programs are never loaded as libraries.
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  set(environment "PRAVIX_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "PRAVIX_BINARY_DIR=${PROJECT_BINARY_DIR}")
  set(case_properties)
  if(NOT ARG_ONE_PROCESS_PER_CASE)
    # The program's cases run together in one process, the test <name> (tests/cases-together.sh);
    # every case is still a test of its own, which reports that run's result for it.
    set(together ${PROJECT_SOURCE_DIR}/tests/cases-together.sh)
    # A high cost has CTest start these runs first, so that a long one is never left to run alone at
    # the end while the other processors idle.
    add_test(NAME ${name} COMMAND ${together} --run-all $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 1800 COST 1000
      FIXTURES_SETUP ${name}.cases ENVIRONMENT "${environment}")
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${together})
    set(case_properties FIXTURES_REQUIRED ${name}.cases)
  endif()
  include(GoogleTest)
  # Cases are listed by their names alone (every parameterised suite has a name generator), never
  # with a printout of their parameter values.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS "${ARG_LABELS}"
    ${case_properties})
  pravix_discovered_tests_environment(${name} ${environment})
endfunction()

# pravix_discovered_tests_environment(<test target> NAME=VALUE...)
# Sets the environment of every test that gtest_discover_tests finds in <test target>. Its
# PROPERTIES option cannot carry a list: the list is split again on its way into the generated
# script, so an ENVIRONMENT given there keeps its first variable only. This sets the whole list
# after discovery instead, from a script CTest reads after the discovered tests' own.
function(pravix_discovered_tests_environment target)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  file(WRITE ${file} "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT [==[${ARGN}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# Adds every direct subfolder of <dir> that holds a CMakeLists.txt.
function(pravix_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# pravix_platform_module(DEPS target...)
# Called from Platform/<Folder>/CMakeLists.txt: builds the library platform_<folder> from the
# folder's sources and registers it, so the app links every stand-in without a list to keep.
function(pravix_platform_module)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  string(TOLOWER ${folder} lower)
  pravix_library(platform_${lower} DEPS ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY PRAVIX_PLATFORM_LIBS platform_${lower})
endfunction()
