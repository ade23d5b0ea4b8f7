# Fails when a source file includes a header of a folder above its own.
# The folders, each with the folders of ours it may include besides itself:
#   common          nothing
#   platform        common
#   records         platform, common; records/sort (the engines) and
#                   records/password (the '-p' mode) are parts of it, and
#                   the engines know nothing of the password mode
#   input, listing  records, platform, common (not each other)
#   front           everything
# Tests (*_test.cc) may use anything. Run as: cmake -DSOURCE_DIR=<tree> [-DSTAMP=<file>] -P check_layering.cmake
cmake_minimum_required(VERSION 3.25)

set(allowed_common common)
set(allowed_platform common platform)
set(allowed_records platform common records records/sort records/password)
set(allowed_records_sort platform common records records/sort)
set(allowed_records_password platform common records records/sort records/password)
set(allowed_input platform common records records/sort records/password input)
set(allowed_listing platform common records records/sort records/password listing)
set(allowed_front platform common records records/sort records/password input listing front)

set(violations "")
foreach(folder common platform records records/sort records/password input listing front)
  string(REPLACE "/" "_" name "${folder}")
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cc")
  list(FILTER sources EXCLUDE REGEX "_test\\.cc$")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"(.*)\".*$" "\\1" header "${line}")
      get_filename_component(target_folder "${header}" DIRECTORY)
      if(target_folder STREQUAL "")
        continue()
      endif()
      if(NOT target_folder IN_LIST allowed_${name})
        file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
        string(APPEND violations "  ${relative} includes ${header}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that run upward between the folders:\n${violations}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
