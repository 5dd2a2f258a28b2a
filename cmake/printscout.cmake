# Shared build helpers.

# Warnings for our own targets: clean under -Wall -Wextra.
function(ps_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

# ps_include_scope(target PUBLIC|PRIVATE|INTERFACE): the include folder of a library of src/.
# It is a folder in the build tree with one link in it, named as the library's folder below
# src/ (src/discovery gives <scope>/discovery), so "discovery/x.h" is found in a library's
# sources and in the sources of whoever links it, and the headers of libraries a target does
# not link are not found at all. A folder outside src/ is its own include folder.
function(ps_include_scope target visibility)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(rel STREQUAL "" OR rel MATCHES "^\\.\\.")
    target_include_directories(${target} ${visibility} ${CMAKE_CURRENT_SOURCE_DIR})
    return()
  endif()
  set(scope ${PROJECT_BINARY_DIR}/include_scopes/${target})
  get_filename_component(parent ${scope}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${scope}/${rel} SYMBOLIC)
  target_include_directories(${target} ${visibility} ${scope})
endfunction()

# ps_library(NAME name SOURCES ... [DEPS ...]): a static, position-independent library of one
# subsystem, with its own include scope (ps_include_scope); it sees the headers of its DEPS.
# A dependency named ps_* must be a target already (the top CMakeLists.txt configures the
# folders from the bottom up), so a misspelled name stops the configuration.
function(ps_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  foreach(dep IN LISTS A_DEPS)
    if(dep MATCHES "^ps_" AND NOT TARGET ${dep})
      message(FATAL_ERROR "${A_NAME}: ${dep} is not a library configured before this folder")
    endif()
  endforeach()
  add_library(${A_NAME} STATIC ${A_SOURCES})
  ps_include_scope(${A_NAME} PUBLIC)
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  ps_warnings(${A_NAME})
endfunction()

# ps_test(NAME name LABEL unit|dialog|lab|qt SOURCES ... [DEPS ...] [FIXTURES ...] [ENV ...]):
# a GoogleTest executable whose cases are registered with CTest under the label.
# FIXTURES names CTest fixtures the cases require (the lab uses this).
function(ps_test)
  cmake_parse_arguments(A "" "NAME;LABEL;TIMEOUT" "SOURCES;DEPS;FIXTURES;ENV" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  ps_warnings(${A_NAME})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(props LABELS ${A_LABEL} TIMEOUT ${A_TIMEOUT})
  if(A_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED "${A_FIXTURES}")
  endif()
  list(APPEND A_ENV "PRINTSCOUT_MODULE_PATH=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
                    "PRINTSCOUT_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                    "PRINTSCOUT_BINARY_DIR=${PROJECT_BINARY_DIR}")
  # NO_PRETTY_VALUES: parameterised cases get stable names (their index), not value bytes.
  gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES ${props})
  # CMake 3.25's gtest_discover_tests splits every property value at ";", so an environment
  # of several variables cannot go through PROPERTIES. A test include file that runs after
  # discovery sets it on the discovered cases instead.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_environment.cmake)
  file(WRITE ${env_file}
    "if(${A_NAME}_TESTS)\n"
    "  set_tests_properties(\${${A_NAME}_TESTS} PROPERTIES ENVIRONMENT \"${A_ENV}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt, in name order.
function(ps_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# ps_layer_choice(name): the platform layer and the dialog layer must exist once in a process
# that shows dialogs: libprintscout.so, the tool, the Qt plugin and the cipher module (and the
# Qt tests, which load the plugin) share one shared copy of each, and so one current host, one
# module table and one message-box handler. Such a target sets PS_SHARED_LAYERS to ON. Every
# other program (the unit and dialog tests) holds the layers itself, linked statically: the
# folder LoadLibraryA searches first is then the program's own, as those tests expect.
# `name` is what subsystems link; it resolves to name_shared or name_static for the program or
# module being linked.
function(ps_layer_choice name)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE
    "$<IF:$<BOOL:$<TARGET_PROPERTY:PS_SHARED_LAYERS>>,${name}_shared,${name}_static>")
endfunction()

# ps_shared_layer(target output-name): a layer that must exist once per process, built as a
# shared library of the library folder with a SONAME of the release (a module of another
# release then does not load beside it), found through $ORIGIN once installed.
function(ps_shared_layer target output)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${output}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION}
    INSTALL_RPATH "$ORIGIN")
  # Every symbol resolves at link time, except in sanitizer builds, whose runtime the program
  # brings.
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
  # Installed into the private module folder by packaging/CMakeLists.txt.
endfunction()
