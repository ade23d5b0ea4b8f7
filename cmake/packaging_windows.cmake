# The ZIP of a Windows build, with one folder at its top, as release ZIPs
# of console tools have, so that it unpacks into a folder of its own; and
# SHA256SUMS beside it (cmake/sha256sums.cmake, which can also sum the ZIPs
# of several builds gathered in one place).
#
#   cd <build> && cpack      vemra32-<version>-win64.zip or -win32.zip,
#                            holding vemra32-<version>-win64/ (or -win32/):
#                            vemra32.exe, README.md, vemra32.txt (the man
#                            page as plain text with CR LF line ends, by
#                            groff), examples/; and SHA256SUMS
find_program(VEMRA32_GROFF groff REQUIRED)
set(vemra32_man_text ${CMAKE_BINARY_DIR}/vemra32.txt)
add_custom_command(OUTPUT ${vemra32_man_text}
  COMMAND ${CMAKE_COMMAND} -DGROFF=${VEMRA32_GROFF} -DPAGE=${PROJECT_SOURCE_DIR}/docs/vemra32.1
          -DOUTPUT=${vemra32_man_text} -P ${CMAKE_CURRENT_LIST_DIR}/render_man_page.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/vemra32.1 ${CMAKE_CURRENT_LIST_DIR}/render_man_page.cmake
  COMMENT "Rendering the man page as text"
  VERBATIM)
add_custom_target(vemra32_man_text ALL DEPENDS ${vemra32_man_text})

install(TARGETS vemra32 RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${vemra32_man_text} DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(vemra32_windows_arch win32)
else()
  set(vemra32_windows_arch win64)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME vemra32)
set(CPACK_PACKAGE_VENDOR "vemra32 developers")
set(CPACK_PACKAGE_FILE_NAME vemra32-${PROJECT_VERSION}-${vemra32_windows_arch})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/sha256sums.cmake)
set(CPACK_STRIP_FILES ON)
include(CPack)
