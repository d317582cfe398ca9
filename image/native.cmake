# Platform-free rules of the image suite, built natively under sanitizers.
native_library(native_image DIR image SOURCES imagerules.cpp dibrules.cpp viewlayout.cpp messagefile.cpp)
