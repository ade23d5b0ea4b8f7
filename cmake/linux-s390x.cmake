# Toolchain: vemra32 for IBM Z Linux (s390x), a big-endian machine, tests
# under qemu-s390x.
set(VEMRA32_CROSS_TRIPLE s390x-linux-gnu)
set(VEMRA32_CROSS_PROCESSOR s390x)
set(VEMRA32_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
