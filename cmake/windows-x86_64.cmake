# Toolchain: vemra32.exe for 64-bit Windows (x86-64).
set(VEMRA32_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
