# Portable core of the Internet client suite: codecs, header look-up, URL
# splitting, chunk sizes, line buffering, time-zone texts.
native_library(native_inet DIR inet SOURCES
  chunked.cpp codecs.cpp headers.cpp linebuffer.cpp memorystream.cpp url.cpp zoneoffset.cpp)
