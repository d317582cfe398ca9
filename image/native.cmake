# Platform-free rules of the image suite, built natively under sanitizers.
add_library(native_image STATIC ${TREVALEX_ROOT}/image/imagerules.cpp ${TREVALEX_ROOT}/image/dibrules.cpp
  ${TREVALEX_ROOT}/image/viewlayout.cpp ${TREVALEX_ROOT}/image/messagefile.cpp)
