# Portable core of the Internet client suite: codecs, header look-up, URL
# splitting, chunk sizes, line buffering, time-zone texts.
add_library(native_inet STATIC
  ${TREVALEX_ROOT}/inet/chunked.cpp
  ${TREVALEX_ROOT}/inet/codecs.cpp
  ${TREVALEX_ROOT}/inet/headers.cpp
  ${TREVALEX_ROOT}/inet/linebuffer.cpp
  ${TREVALEX_ROOT}/inet/memorystream.cpp
  ${TREVALEX_ROOT}/inet/url.cpp
  ${TREVALEX_ROOT}/inet/zoneoffset.cpp)
