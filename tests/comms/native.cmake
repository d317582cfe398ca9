native_test(NAME comms_core_native
  SOURCES ${TREVALEX_ROOT}/tests/comms/str0_test.cpp
          ${TREVALEX_ROOT}/tests/comms/ticks_test.cpp
          ${TREVALEX_ROOT}/tests/comms/trigger_match_test.cpp
          ${TREVALEX_ROOT}/tests/comms/dispatch_log_test.cpp
          ${TREVALEX_ROOT}/tests/comms/telnet_filter_test.cpp
          ${TREVALEX_ROOT}/tests/comms/connection_test.cpp
          ${TREVALEX_ROOT}/tests/comms/system_text_test.cpp
  LIBS native_comms)
