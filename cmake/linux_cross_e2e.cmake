# Tests of a Linux cross tree (linux-cross.cmake), run by CTest:
#   qemu_runs_vemra32   the program starts under qemu-user at all
#   unit tests          vemra32_unit_tests, through the emulator
#   e2e_shard_N         the end-to-end tests (emulated_e2e.cmake) against the
#                       program under qemu; an address-space limit reaches
#                       the program as the size of its emulated address space
#                       (QEMU_RESERVED_VA), where qemu can bound it
include(${CMAKE_CURRENT_LIST_DIR}/emulated_e2e.cmake)

if(VEMRA32_QEMU_NO_ADDRESS_LIMIT)
  set(emulator_environment "VEMRA32_NO_ADDRESS_LIMIT=${VEMRA32_QEMU_NO_ADDRESS_LIMIT}")
else()
  set(emulator_environment "VEMRA32_ADDRESS_LIMIT_VARIABLE=QEMU_RESERVED_VA")
endif()
if(VEMRA32_QEMU_NO_FAULT_ADDRESS)
  list(APPEND emulator_environment "VEMRA32_NO_FAULT_ADDRESS=${VEMRA32_QEMU_NO_FAULT_ADDRESS}")
endif()

vemra32_add_emulated_e2e_tests(qemu "${emulator_environment}")
