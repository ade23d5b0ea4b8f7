# Toolchain for a Linux build with one of Debian's cross compilers
# (g++-<triple>), its programs run here under qemu-user with the target's
# libraries from /usr/<triple>. Included by linux-aarch64.cmake,
# linux-armhf.cmake and linux-s390x.cmake, which set VEMRA32_CROSS_TRIPLE,
# VEMRA32_CROSS_PROCESSOR and VEMRA32_QEMU first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${VEMRA32_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${VEMRA32_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VEMRA32_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${VEMRA32_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VEMRA32_QEMU_PROGRAM ${VEMRA32_QEMU} ${VEMRA32_QEMU}-static)
if(NOT VEMRA32_QEMU_PROGRAM)
  message(FATAL_ERROR "${VEMRA32_QEMU} is missing: install qemu-user (or qemu-user-static)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${VEMRA32_QEMU_PROGRAM} -L /usr/${VEMRA32_CROSS_TRIPLE})
