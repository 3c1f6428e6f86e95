# Shared settings for the project's own targets.

set(SERANTO_WARNINGS -Wall -Wextra -Werror)
# g++ 12 at -O3 warns of an overlapping copy inside std::string's operator+ where there is
# none; the warning stays, but it does not stop the build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND SERANTO_WARNINGS -Wno-error=restrict)
endif()

if(SERANTO_SANITIZE)
  add_compile_options(-fsanitize=${SERANTO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${SERANTO_SANITIZE})
endif()

# The libraries a fuzzer links carry its coverage marks, so that it is guided through the
# readers themselves and not only through the target's own lines.
if(SERANTO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# seranto_library(<name> [DEPS <targets...>])
# One library per folder, made of the folder's sources; a folder with no sources yet
# gives an interface library so that dependants can already name it.
function(seranto_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${SERANTO_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(SERANTO_OWN_WIN32)
      target_link_libraries(${name} PUBLIC win32)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    if(SERANTO_OWN_WIN32)
      target_link_libraries(${name} INTERFACE win32)
    endif()
  endif()
endfunction()

# seranto_test(<name> <folder> [DEPS <targets...>])
# One test program per test folder, from every *_test.cpp in it.
function(seranto_test name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  # Fuzz targets build on their own (seranto_fuzz).
  list(FILTER sources EXCLUDE REGEX "/fuzz/")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${SERANTO_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    SERANTO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SERANTO_INSTALL_DIR="${PROJECT_SOURCE_DIR}/install")
  # Index names: many table rows print as raw bytes. Suites named *Timing* measure time and
  # carry the label "timing". The window system stays headless even where a display is
  # reachable. A case that skips is counted as skipped, not as passed.
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 TEST_FILTER "-*Timing*"
                       PROPERTIES TIMEOUT 120 ENVIRONMENT SERANTO_W32_BACKEND=headless
                                  SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 TEST_FILTER "*Timing*"
                       PROPERTIES TIMEOUT 120 LABELS timing
                                  ENVIRONMENT SERANTO_W32_BACKEND=headless)
endfunction()

# seranto_fuzz(<name> SOURCE <file> [DEPS <targets...>] CORPUS <folders or files...>)
# A fuzz target beside the reader it feeds. Every build replays it over its corpus as the
# CTest test fuzz.<name>; with clang and SERANTO_FUZZ a libFuzzer binary <name>_fuzzer is
# built too (scripts/fuzz.sh runs it).
function(seranto_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS;CORPUS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
  target_compile_options(fuzz_${name} PRIVATE ${SERANTO_WARNINGS})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  set(corpus)
  foreach(item ${ARG_CORPUS})
    if(IS_ABSOLUTE ${item})
      list(APPEND corpus ${item})
    else()
      list(APPEND corpus ${CMAKE_CURRENT_SOURCE_DIR}/${item})
    endif()
  endforeach()
  add_test(NAME fuzz.${name} COMMAND fuzz_${name} ${corpus})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300 LABELS fuzz
                       ENVIRONMENT SERANTO_W32_BACKEND=headless)
  if(SERANTO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name}_fuzzer ${ARG_SOURCE})
    target_compile_options(${name}_fuzzer PRIVATE ${SERANTO_WARNINGS} -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_include_directories(${name}_fuzzer PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name}_fuzzer PRIVATE ${ARG_DEPS})
    # The seeds, for scripts/fuzz.sh.
    string(REPLACE ";" " " corpus_text "${corpus}")
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus "${corpus_text}\n")
  endif()
endfunction()
