# Every folder a target names must exist and hold sources: a typo or a moved folder fails the
# configure instead of quietly building (and testing) less.

# Fails the configure unless `dir` (relative to the current source dir) holds at least one
# file matching `pattern`; sets `out` to those files.
function(moreka_sources_of out dir pattern what)
  set(path ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  if(NOT IS_DIRECTORY ${path})
    message(FATAL_ERROR "${what}: folder ${path} does not exist")
  endif()
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${path}/${pattern})
  if(NOT found)
    message(FATAL_ERROR "${what}: folder ${path} holds no ${pattern} file")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# moreka_library(NAME DIRS dir... DEPS target...)
# A static library of every .cpp in the given folders (relative to the current source dir).
function(moreka_library name)
  cmake_parse_arguments(ML "" "" "DIRS;DEPS" ${ARGN})
  set(srcs "")
  foreach(d ${ML_DIRS})
    moreka_sources_of(found ${d} "*.cpp" "library ${name}")
    list(APPEND srcs ${found})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ML_DEPS})
  set_property(GLOBAL APPEND PROPERTY MOREKA_MODULE_LIBRARIES ${name})
endfunction()

# moreka_test(NAME DIRS dir... DEPS target... [LABELS label...])
# One GoogleTest executable of every .cpp in the given test folders. Its tests carry the label
# of the suite's name (scripts/test.sh checks that every suite registered tests) and any other
# label given; "threaded" puts a suite in the thread-sanitizer run.
function(moreka_test name)
  cmake_parse_arguments(MT "" "" "DIRS;DEPS;LABELS" ${ARGN})
  set(srcs "")
  foreach(d ${MT_DIRS})
    moreka_sources_of(found ${d} "*.cpp" "test suite ${name}")
    list(APPEND srcs ${found})
  endforeach()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${MT_DEPS} moreka_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE MOREKA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                              MOREKA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${name})
  # A list given to gtest_discover_tests as a property value loses its separators on the way
  # (every label after the first would become a property name), so the suite's labels are set
  # by a script of their own, read after the discovered tests.
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_script}
       "foreach(test IN LISTS ${name}_TESTS)\n  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${name};${MT_LABELS}\")\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
  set_property(GLOBAL APPEND PROPERTY MOREKA_TEST_SUITES ${name})
endfunction()
