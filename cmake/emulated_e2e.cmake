# The end-to-end tests of a cross tree, whose program runs under
# CMAKE_CROSSCOMPILING_EMULATOR (Wine or qemu-user): the tests are built for
# this machine in a tree of their own (they fork and exec the program, which
# this kernel cannot run by itself), and CTest runs them in shards against
# one-word commands that start the program and the error-text helper under
# the emulator.
include(ExternalProject)

set(VEMRA32_HOST_E2E_DIR ${CMAKE_BINARY_DIR}/host-e2e CACHE PATH
    "Build tree of the end-to-end tests for this machine")
set(VEMRA32_E2E_SHARDS 8 CACHE STRING "Shards the end-to-end tests are split into")

# Adds <fixture>_runs_vemra32 (the program starts under the emulator at all,
# the setup of `fixture`) and e2e_shard_N, each with `environment` (a list
# of NAME=VALUE) besides the commands and its shard.
function(vemra32_add_emulated_e2e_tests fixture environment)
  ExternalProject_Add(host_e2e_tests
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${VEMRA32_HOST_E2E_DIR}
    CMAKE_ARGS -DVEMRA32_E2E_ONLY=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=c++
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target vemra32_e2e_tests
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)

  foreach(tool vemra32 vemra32_error_text)
    string(JOIN " " run_line ${CMAKE_CROSSCOMPILING_EMULATOR})
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/run-${tool}
      CONTENT "#!/bin/sh\nexec ${run_line} \"$<TARGET_FILE:${tool}>\" \"$@\"\n"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()

  add_test(NAME ${fixture}_runs_vemra32 COMMAND vemra32 -h)
  set_tests_properties(${fixture}_runs_vemra32 PROPERTIES
    PASS_REGULAR_EXPRESSION "Usage: vemra32" FIXTURES_SETUP ${fixture})

  math(EXPR last_shard "${VEMRA32_E2E_SHARDS} - 1")
  foreach(shard RANGE ${last_shard})
    add_test(NAME e2e_shard_${shard} COMMAND ${VEMRA32_HOST_E2E_DIR}/tests/vemra32_e2e_tests)
    set_tests_properties(e2e_shard_${shard} PROPERTIES
      FIXTURES_REQUIRED ${fixture}
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${VEMRA32_E2E_SHARDS};GTEST_SHARD_INDEX=${shard};VEMRA32_COMMAND=${CMAKE_BINARY_DIR}/run-vemra32;VEMRA32_ERROR_TEXT_COMMAND=${CMAKE_BINARY_DIR}/run-vemra32_error_text")
  endforeach()
endfunction()
