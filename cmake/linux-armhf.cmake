# Toolchain: vemra32 for 32-bit ARM Linux (ARMv7, hard float), tests under
# qemu-arm.
set(VEMRA32_CROSS_TRIPLE arm-linux-gnueabihf)
set(VEMRA32_CROSS_PROCESSOR armv7l)
set(VEMRA32_QEMU qemu-arm)
# qemu-arm cannot give a program less than the whole 32-bit address space:
# the ARM kernel helper page at 0xffff0000 must lie in it, and QEMU_RESERVED_VA
# below that ends in an assertion of qemu's.
set(VEMRA32_QEMU_NO_ADDRESS_LIMIT "qemu-arm cannot bound the address space of a 32-bit ARM program")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
