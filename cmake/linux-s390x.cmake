# Toolchain: vemra32 for IBM Z Linux (s390x), a big-endian machine, tests
# under qemu-s390x.
set(VEMRA32_CROSS_TRIPLE s390x-linux-gnu)
set(VEMRA32_CROSS_PROCESSOR s390x)
set(VEMRA32_QEMU qemu-s390x)
# qemu-s390x (7.2) hands the program a bus error with a wrong address
# (si_addr), outside the page that faulted; Linux on s390x gives the address
# of that page.
set(VEMRA32_QEMU_NO_FAULT_ADDRESS "qemu-s390x gives a bus error a wrong si_addr")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
