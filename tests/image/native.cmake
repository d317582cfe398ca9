native_test(NAME native_image_rules
  SOURCES ${TREVALEX_ROOT}/tests/image/imagerules_test.cpp ${TREVALEX_ROOT}/tests/image/dibrules_test.cpp
  LIBS native_image)
native_test(NAME native_image_view
  SOURCES ${TREVALEX_ROOT}/tests/image/viewlayout_test.cpp
  LIBS native_image)
native_test(NAME native_image_messagefile
  SOURCES ${TREVALEX_ROOT}/tests/image/messagefile_test.cpp
  LIBS native_image)
# A short fuzz run of the message file readers (clang with libFuzzer).
find_program(IMAGE_CLANGXX clang++)
if(IMAGE_CLANGXX)
  add_test(NAME native_image_messagefile_fuzz
           COMMAND ${TREVALEX_ROOT}/fuzz/messagefile.sh ${CMAKE_BINARY_DIR}/fuzz-messagefile 10)
  set_tests_properties(native_image_messagefile_fuzz PROPERTIES TIMEOUT 180)
endif()
