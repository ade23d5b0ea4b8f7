# Tests of a Windows tree, run by CTest under Wine (cmake/wine-run):
#   wine_runs_vemra32   the program starts under Wine at all (a 32-bit program
#                       without wine32 would end with status 0 and no output)
#   unit tests          vemra32_unit_tests.exe, through the emulator
#   e2e_shard_N         the end-to-end tests (emulated_e2e.cmake) against
#                       vemra32.exe with Windows expectations
#   wine_server_stop    ends the prefix's wineserver after all of them
include(${CMAKE_CURRENT_LIST_DIR}/emulated_e2e.cmake)

vemra32_add_emulated_e2e_tests(wine "VEMRA32_TARGET=windows")

add_test(NAME wine_server_stop
  COMMAND sh -c "WINEPREFIX='${VEMRA32_WINE_PREFIX}' wineserver -k || true")
set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine)
