# Platform-free core of our image libraries: TIFF writing, tag writing and
# page information, the PCX and TGA decoders, depth reduction and the
# annotation file format, the transitions' step plan.
native_library(native_imagecodecs DIR outside/imagecodecs SOURCES
  annotation_file.cpp byte_file.cpp ccitt_encoder.cpp lzw_encoder.cpp packbits_encoder.cpp
  pcx_decoder.cpp picture_convert.cpp tga_decoder.cpp tiff_file.cpp transition_plan.cpp)
