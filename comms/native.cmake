# Platform-free core of the communications suite, built natively under the
# sanitizers for tests and fuzzing.
add_library(native_comms STATIC
  ${TREVALEX_ROOT}/comms/str0.cpp
  ${TREVALEX_ROOT}/comms/system_text.cpp
  ${TREVALEX_ROOT}/comms/trigger_match.cpp
  ${TREVALEX_ROOT}/comms/dispatch_log.cpp
  ${TREVALEX_ROOT}/comms/telnet.cpp
  ${TREVALEX_ROOT}/comms/connection_rings.cpp
  ${TREVALEX_ROOT}/comms/connection.cpp)
