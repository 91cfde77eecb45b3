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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS "${name};${MT_LABELS}")
  set_property(GLOBAL APPEND PROPERTY MOREKA_TEST_SUITES ${name})
endfunction()

# moreka_fuzz_programs(DIR dir SUPPORT dir... SOURCES file... DEPS target...)
# One libFuzzer program fuzz_<id> per target file in `dir` (the id its MOREKA_FUZZ_TARGET line
# names): the file, every .cpp of the support folders, the extra sources and libFuzzer's entry
# points (in `dir`/../libfuzzer). A clang build with MOREKA_FUZZ only (scripts/fuzz.sh).
function(moreka_fuzz_programs)
  cmake_parse_arguments(MF "" "DIR" "SUPPORT;SOURCES;DEPS" ${ARGN})
  moreka_sources_of(targets ${MF_DIR} "*.cpp" "fuzz programs")
  set(support "")
  foreach(d ${MF_SUPPORT})
    moreka_sources_of(found ${d} "*.cpp" "fuzz programs")
    list(APPEND support ${found})
  endforeach()
  get_filename_component(entry_dir ${CMAKE_CURRENT_SOURCE_DIR}/${MF_DIR}/../libfuzzer ABSOLUTE)
  moreka_sources_of(entry ${MF_DIR}/../libfuzzer "*.cpp" "fuzz programs")
  set(names "")
  foreach(src ${targets})
    file(STRINGS ${src} line REGEX "^MOREKA_FUZZ_TARGET\\(")
    string(REGEX REPLACE "^MOREKA_FUZZ_TARGET\\(([a-z0-9_]+),.*" "\\1" id "${line}")
    if(NOT id MATCHES "^[a-z0-9_]+$")
      message(FATAL_ERROR "${src}: no MOREKA_FUZZ_TARGET(id, ...) line")
    endif()
    add_executable(fuzz_${id} ${src} ${support} ${entry} ${MF_SOURCES})
    target_link_libraries(fuzz_${id} PRIVATE ${MF_DEPS})
    target_link_options(fuzz_${id} PRIVATE -fsanitize=fuzzer)
    list(APPEND names ${id})
  endforeach()
  string(REPLACE ";" "\n" names_text "${names}")
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzz-targets.txt CONTENT "${names_text}\n")
endfunction()
