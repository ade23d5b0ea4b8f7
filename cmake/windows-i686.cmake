# Toolchain: vemra32.exe for 32-bit Windows (i686).
set(VEMRA32_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
