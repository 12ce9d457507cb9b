# The plug-in tests load the built libraries from the tree they run in.
target_include_directories(native_plugins_tests PRIVATE ${LADSPA_INCLUDE_DIR})
target_link_libraries(native_plugins_tests PRIVATE ${CMAKE_DL_LIBS})
