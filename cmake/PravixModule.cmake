# Shared build rules for every library and executable of the project.

function(pravix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
  # -Wnull-dereference is left out: at -O2 GCC 12 reports false positives inside nlohmann-json.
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
    endif()
  endforeach()
endfunction()

function(pravix_sanitize target)
  if(PRAVIX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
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
endfunction()

# pravix_test(<name> DIRS dir... DEPS target... [LABELS label...])
# A GoogleTest executable made of every .cpp file in the folders, registered with CTest.
function(pravix_test name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;LABELS" ${ARGN})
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
  # Every test case runs in a process of its own, so start-up counts once per case: a position
  # independent test program spends about half of its start (under the sanitizers) applying
  # over a million relocations to itself. Test programs are never loaded as libraries.
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  include(GoogleTest)
  # Cases are listed by their names alone (every parameterised suite has a name generator), never
  # with a printout of their parameter values.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS "${ARG_LABELS}")
  pravix_discovered_tests_environment(${name} "PRAVIX_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "PRAVIX_BINARY_DIR=${PROJECT_BINARY_DIR}")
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
