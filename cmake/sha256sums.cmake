# Writes SHA256SUMS, the SHA-256 of release files in the form that
# `sha256sum -c SHA256SUMS` checks ("<hash>  <name>", one a line, by name):
#
#   as a CPack post-build script     over the packages just made
#                                    (CPACK_PACKAGE_FILES), beside them
#   cmake -DDIRECTORY=<dir> -P cmake/sha256sums.cmake
#                                    over every file in <dir> but SHA256SUMS
#                                    itself, such as the release files of
#                                    several builds gathered there
# CPack runs its post-build scripts on the packages in its own work folder,
# before it copies them to where they go: the sums are of those copies, and
# SHA256SUMS goes beside the packages' final place.
if(DEFINED CPACK_PACKAGE_FILES)
  set(files ${CPACK_PACKAGE_FILES})
  set(output ${CPACK_OUTPUT_FILE_PREFIX})
  if(NOT output)
    set(output ${CPACK_PACKAGE_DIRECTORY})
  endif()
elseif(DEFINED DIRECTORY)
  file(GLOB files LIST_DIRECTORIES false ${DIRECTORY}/*)
  list(FILTER files EXCLUDE REGEX "/SHA256SUMS$")
  set(output ${DIRECTORY})
else()
  message(FATAL_ERROR "sha256sums.cmake: give -DDIRECTORY=<dir>, or run it from CPack")
endif()
if(NOT files)
  message(FATAL_ERROR "sha256sums.cmake: no files to sum for ${output}")
endif()

list(SORT files)
set(sums "")
foreach(path IN LISTS files)
  get_filename_component(name ${path} NAME)
  file(SHA256 ${path} hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${output}/SHA256SUMS "${sums}")
message(STATUS "SHA256SUMS written in ${output}")
