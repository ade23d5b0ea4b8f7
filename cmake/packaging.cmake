# Installation layout and the Debian package.
#
#   cmake --install <build> --prefix <dir>   bin/vemra32, share/man/man1/vemra32.1,
#                                            share/doc/vemra32/{README.md,examples/}
#   cd <build> && cpack -G DEB               vemra32_<version>_<arch>.deb
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging_windows.cmake)
  return()
endif()

include(GNUInstallDirs)

install(TARGETS vemra32 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/vemra32.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)  # `cpack` alone builds the .deb
set(CPACK_PACKAGE_NAME vemra32)
set(CPACK_PACKAGE_VENDOR "vemra32 developers")
set(CPACK_PACKAGE_CONTACT "vemra32 developers <vemra32@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sort filter for DOS text files")
set(CPACK_PACKAGE_DESCRIPTION
    "vemra32 sorts the lines of a DOS text file or of standard input: by their\n"
    "bytes, by a later blank-separated field, or as numbers, ascending or\n"
    "reversed, with equal keys in input order, optionally one line per key.\n"
    "It also orders UNIX password files by their salt and turns virus scanner\n"
    "reports into sorted lists of virus names. Input CR LF line ends and a\n"
    "Ctrl-Z end-of-file mark are understood, and output lines end in CR LF.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the shared libraries the binary links (libc; libstdc++
# too in builds that do not link the C++ runtime statically), computed by
# dpkg-shlibdeps. A static program (VEMRA32_STATIC) depends on nothing.
if(VEMRA32_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# A cross build is packaged for its own processor, in Debian's names.
if(CMAKE_CROSSCOMPILING)
  set(vemra32_debian_arch_aarch64 arm64)
  set(vemra32_debian_arch_armv7l armhf)
  set(vemra32_debian_arch_s390x s390x)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${vemra32_debian_arch_${CMAKE_SYSTEM_PROCESSOR}})
endif()

include(CPack)
