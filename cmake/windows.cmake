# Windows builds (mingw-w64 cross compilers, see mingw-w64.cmake): static
# executables that need no DLL a clean Windows lacks, 64-bit file offsets,
# a large-address-aware 32-bit program (4 GiB of address space on 64-bit
# Windows), and Wine to run the programs and tests of the build here.
# vemra32.exe itself (vemra32_windows_program) starts at wmain and carries
# a manifest and a version resource.
add_compile_definitions(_FILE_OFFSET_BITS=64 WIN32_LEAN_AND_MEAN NOMINMAX)
add_link_options(-static)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_link_options(-Wl,--large-address-aware)
  set(vemra32_wine_loader /usr/lib/wine/wine)
  set(vemra32_wine_package "wine32:i386 (dpkg --add-architecture i386; apt-get update)")
else()
  set(vemra32_wine_loader /usr/lib/wine/wine64)
  set(vemra32_wine_package "wine64")
endif()

if(CMAKE_CROSSCOMPILING)
  # Without its loader Wine runs nothing, and a 32-bit program started
  # without wine32 ends with status 0 and no output: every test would pass.
  if(NOT EXISTS ${vemra32_wine_loader})
    message(FATAL_ERROR "${vemra32_wine_loader} is missing: install ${vemra32_wine_package}")
  endif()
  set(VEMRA32_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH
      "Wine prefix of this build tree, created on first use")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${PROJECT_SOURCE_DIR}/cmake/wine-run ${VEMRA32_WINE_PREFIX} ${vemra32_wine_loader})
endif()

# The program's entry is wmain, whose arguments come as UTF-16 (-municode);
# its resources (front/vemra32_windows.rc.in) are the application manifest
# and the version information.
enable_language(RC)
function(vemra32_windows_program target)
  set(vemra32_manifest ${PROJECT_SOURCE_DIR}/front/vemra32_windows.manifest)
  set(resources ${CMAKE_BINARY_DIR}/vemra32_windows.rc)
  configure_file(${PROJECT_SOURCE_DIR}/front/vemra32_windows.rc.in ${resources} @ONLY)
  set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS ${vemra32_manifest})
  target_sources(${target} PRIVATE ${resources})
  target_link_options(${target} PRIVATE -municode)
endfunction()
