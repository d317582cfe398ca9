native_test(NAME native_image_rules
  SOURCES ${TREVALEX_ROOT}/tests/image/imagerules_test.cpp ${TREVALEX_ROOT}/tests/image/dibrules_test.cpp
  LIBS native_image)
native_test(NAME native_image_view
  SOURCES ${TREVALEX_ROOT}/tests/image/viewlayout_test.cpp
  LIBS native_image)
native_test(NAME native_image_messagefile
  SOURCES ${TREVALEX_ROOT}/tests/image/messagefile_test.cpp
  LIBS native_image)
