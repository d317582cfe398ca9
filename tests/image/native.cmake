native_test(NAME native_image_rules DIR tests/image SOURCES imagerules_test.cpp dibrules_test.cpp LIBS native_image)
native_test(NAME native_image_view DIR tests/image SOURCES viewlayout_test.cpp LIBS native_image)
native_test(NAME native_image_messagefile DIR tests/image SOURCES messagefile_test.cpp LIBS native_image)
