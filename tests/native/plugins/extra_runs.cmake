# The plug-in tests load the built LADSPA library, named at build time.
add_dependencies(native_plugins_tests tesmar_ladspa)
target_compile_definitions(native_plugins_tests PRIVATE TESMAR_LADSPA_LIBRARY="$<TARGET_FILE:tesmar_ladspa>")
target_include_directories(native_plugins_tests PRIVATE ${LADSPA_INCLUDE_DIR})
target_link_libraries(native_plugins_tests PRIVATE ${CMAKE_DL_LIBS})
