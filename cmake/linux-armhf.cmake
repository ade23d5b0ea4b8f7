# Toolchain: vemra32 for 32-bit ARM Linux (ARMv7, hard float), tests under
# qemu-arm.
set(VEMRA32_CROSS_TRIPLE arm-linux-gnueabihf)
set(VEMRA32_CROSS_PROCESSOR armv7l)
set(VEMRA32_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
