# Toolchain: vemra32 for 64-bit ARM Linux (aarch64), tests under qemu-aarch64.
set(VEMRA32_CROSS_TRIPLE aarch64-linux-gnu)
set(VEMRA32_CROSS_PROCESSOR aarch64)
set(VEMRA32_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
