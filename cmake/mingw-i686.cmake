# The product build: 32-bit Windows, as the player loads it.
set(TESMAR_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
