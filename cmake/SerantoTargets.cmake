# Shared settings for the project's own targets.

set(SERANTO_WARNINGS -Wall -Wextra -Werror)

if(SERANTO_SANITIZE)
  add_compile_options(-fsanitize=${SERANTO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${SERANTO_SANITIZE})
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
  # Index names: many table rows print as raw bytes. The window system stays headless even
  # where a display is reachable.
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 ENVIRONMENT SERANTO_W32_BACKEND=headless)
endfunction()
