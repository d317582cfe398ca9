# Platform-free core of our image libraries: TIFF writing, tag writing and
# page information, the PCX and TGA decoders, depth reduction and the
# annotation file format, the transitions' step plan.
add_library(native_imagecodecs STATIC
  ${TREVALEX_ROOT}/outside/imagecodecs/annotation_file.cpp
  ${TREVALEX_ROOT}/outside/imagecodecs/byte_file.cpp
  ${TREVALEX_ROOT}/outside/imagecodecs/ccitt_encoder.cpp
  ${TREVALEX_ROOT}/outside/imagecodecs/lzw_encoder.cpp
  ${TREVALEX_ROOT}/outside/imagecodecs/packbits_encoder.cpp
  ${TREVALEX_ROOT}/outside/imagecodecs/pcx_decoder.cpp
  ${TREVALEX_ROOT}/outside/imagecodecs/picture_convert.cpp
  ${TREVALEX_ROOT}/outside/imagecodecs/tga_decoder.cpp
  ${TREVALEX_ROOT}/outside/imagecodecs/tiff_file.cpp
  ${TREVALEX_ROOT}/outside/imagecodecs/transition_plan.cpp)
