# End-to-end tests of a Linux cross tree (linux-cross.cmake), run by CTest:
#   qemu_runs_vemra32   the program starts under qemu-user at all
#   unit tests          vemra32_unit_tests, through the emulator
#   e2e_shard_N         the end-to-end tests, built for this machine in a tree
#                       of their own (they fork and exec the program, and
#                       without binfmt_misc the kernel cannot run a foreign
#                       binary), in shards, against the program under qemu;
#                       an address-space limit reaches the program as the
#                       size of its emulated address space (QEMU_RESERVED_VA),
#                       where qemu can bound it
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
# under qemu-user.
foreach(tool vemra32 vemra32_error_text)
  string(JOIN " " run_line ${CMAKE_CROSSCOMPILING_EMULATOR})
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/run-${tool}
    CONTENT "#!/bin/sh\nexec ${run_line} \"$<TARGET_FILE:${tool}>\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

add_test(NAME qemu_runs_vemra32 COMMAND vemra32 -h)
set_tests_properties(qemu_runs_vemra32 PROPERTIES
  PASS_REGULAR_EXPRESSION "Usage: vemra32" FIXTURES_SETUP qemu)

if(VEMRA32_QEMU_NO_ADDRESS_LIMIT)
  set(emulator_environment "VEMRA32_NO_ADDRESS_LIMIT=${VEMRA32_QEMU_NO_ADDRESS_LIMIT}")
else()
  set(emulator_environment "VEMRA32_ADDRESS_LIMIT_VARIABLE=QEMU_RESERVED_VA")
endif()

if(VEMRA32_QEMU_NO_FAULT_ADDRESS)
  list(APPEND emulator_environment "VEMRA32_NO_FAULT_ADDRESS=${VEMRA32_QEMU_NO_FAULT_ADDRESS}")
endif()

set(VEMRA32_E2E_SHARDS 8 CACHE STRING "Shards the end-to-end tests are split into")
math(EXPR last_shard "${VEMRA32_E2E_SHARDS} - 1")
foreach(shard RANGE ${last_shard})
  add_test(NAME e2e_shard_${shard} COMMAND ${VEMRA32_HOST_E2E_DIR}/tests/vemra32_e2e_tests)
  set_tests_properties(e2e_shard_${shard} PROPERTIES
    FIXTURES_REQUIRED qemu
    ENVIRONMENT "${emulator_environment};GTEST_TOTAL_SHARDS=${VEMRA32_E2E_SHARDS};GTEST_SHARD_INDEX=${shard};VEMRA32_COMMAND=${CMAKE_BINARY_DIR}/run-vemra32;VEMRA32_ERROR_TEXT_COMMAND=${CMAKE_BINARY_DIR}/run-vemra32_error_text")
endforeach()
