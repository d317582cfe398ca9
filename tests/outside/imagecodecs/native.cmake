# Native tests of the image libraries' portable core (ASan and UBSan), with
# libtiff's tools as the independent judge of what we write.
native_test(NAME native_imagecodecs_tiff
  SOURCES ${TREVALEX_ROOT}/tests/outside/imagecodecs/tiff_file_test.cpp
  LIBS native_imagecodecs)
native_test(NAME native_imagecodecs_picture
  SOURCES ${TREVALEX_ROOT}/tests/outside/imagecodecs/picture_test.cpp
  LIBS native_imagecodecs)
native_test(NAME native_imagecodecs_transition_plan
  SOURCES ${TREVALEX_ROOT}/tests/outside/imagecodecs/transition_plan_test.cpp
  LIBS native_imagecodecs)
native_test(NAME native_imagecodecs_annotations
  SOURCES ${TREVALEX_ROOT}/tests/outside/imagecodecs/annotation_file_test.cpp
  LIBS native_imagecodecs)
