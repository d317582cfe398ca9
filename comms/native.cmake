# Platform-free core of the communications suite, built natively under the
# sanitizers for tests and fuzzing.
native_library(native_comms DIR comms SOURCES
  str0.cpp system_text.cpp trigger_match.cpp dispatch_log.cpp dispatch_ring.cpp telnet.cpp
  connection_rings.cpp connection.cpp)
