# The decoder's failure cases under valgrind: every error return must leave
# nothing allocated. Sanitizer builds have their own leak checker instead.
find_program(VALGRIND valgrind)
if(VALGRIND AND NOT TESMAR_SANITIZE)
  add_test(NAME native_surfaces_decoder_leaks
           COMMAND ${VALGRIND} --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible
                   $<TARGET_FILE:native_surfaces_tests> --gtest_filter=PngDecodeFailure.*)
endif()
