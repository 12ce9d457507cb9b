# The product build: 32-bit Windows, as the player loads it. Its programs and
# tests run under 32-bit Wine here.
set(TESMAR_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
