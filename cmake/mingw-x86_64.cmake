# The same sources for 64-bit Windows: a compile check that they stay 64-bit clean.
set(TESMAR_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
