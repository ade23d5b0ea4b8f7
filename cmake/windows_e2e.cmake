# Tests of a Windows tree, run by CTest under Wine (cmake/wine-run):
#   wine_runs_vemra32   the program starts under Wine at all (a 32-bit program
#                       without wine32 would end with status 0 and no output)
#   unit tests          vemra32_unit_tests.exe, through the emulator
#   e2e_shard_N         the end-to-end tests, built for this machine in a tree
#                       of their own (they fork and exec), in shards, against
#                       vemra32.exe with Windows expectations
#   wine_server_stop    ends the prefix's wineserver after all of them
include(ExternalProject)

set(VEMRA32_HOST_E2E_DIR ${CMAKE_BINARY_DIR}/host-e2e CACHE PATH
    "Build tree of the end-to-end tests for this machine")
ExternalProject_Add(host_e2e_tests
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${VEMRA32_HOST_E2E_DIR}
  CMAKE_ARGS -DVEMRA32_E2E_ONLY=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=c++
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target vemra32_e2e_tests
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)

# One-word commands for the harness: the program and the error-text helper
# under Wine.
foreach(tool vemra32 vemra32_error_text)
  string(JOIN " " run_line ${CMAKE_CROSSCOMPILING_EMULATOR})
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/run-${tool}
    CONTENT "#!/bin/sh\nexec ${run_line} \"$<TARGET_FILE:${tool}>\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

add_test(NAME wine_runs_vemra32 COMMAND vemra32 -h)
set_tests_properties(wine_runs_vemra32 PROPERTIES
  PASS_REGULAR_EXPRESSION "Usage: vemra32" FIXTURES_SETUP wine)

set(VEMRA32_E2E_SHARDS 8 CACHE STRING "Shards the end-to-end tests are split into")
math(EXPR last_shard "${VEMRA32_E2E_SHARDS} - 1")
foreach(shard RANGE ${last_shard})
  add_test(NAME e2e_shard_${shard} COMMAND ${VEMRA32_HOST_E2E_DIR}/tests/vemra32_e2e_tests)
  set_tests_properties(e2e_shard_${shard} PROPERTIES
    FIXTURES_REQUIRED wine
    ENVIRONMENT "GTEST_TOTAL_SHARDS=${VEMRA32_E2E_SHARDS};GTEST_SHARD_INDEX=${shard};VEMRA32_TARGET=windows;VEMRA32_COMMAND=${CMAKE_BINARY_DIR}/run-vemra32;VEMRA32_ERROR_TEXT_COMMAND=${CMAKE_BINARY_DIR}/run-vemra32_error_text")
endforeach()

add_test(NAME wine_server_stop
  COMMAND sh -c "WINEPREFIX='${VEMRA32_WINE_PREFIX}' wineserver -k || true")
set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine)
