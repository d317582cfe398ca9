native_test(NAME comms_core_native
  SOURCES ${TREVALEX_ROOT}/tests/comms/str0_test.cpp
          ${TREVALEX_ROOT}/tests/comms/ticks_test.cpp
          ${TREVALEX_ROOT}/tests/comms/trigger_match_test.cpp
          ${TREVALEX_ROOT}/tests/comms/dispatch_log_test.cpp
          ${TREVALEX_ROOT}/tests/comms/telnet_filter_test.cpp
          ${TREVALEX_ROOT}/tests/comms/connection_test.cpp
          ${TREVALEX_ROOT}/tests/comms/system_text_test.cpp
  LIBS native_comms)

# A short fuzz run of the string table reader and the telnet filter (clang
# with libFuzzer).
find_program(COMMS_CLANGXX clang++)
if(COMMS_CLANGXX)
  add_test(NAME comms_core_fuzz
           COMMAND ${TREVALEX_ROOT}/fuzz/comms.sh ${CMAKE_BINARY_DIR}/fuzz-comms 10)
  set_tests_properties(comms_core_fuzz PROPERTIES TIMEOUT 180)
endif()
