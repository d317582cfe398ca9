native_test(NAME native_inet_core
  SOURCES ${TREVALEX_ROOT}/tests/inet/core_test.cpp
  LIBS native_inet)

# A short fuzz run of the parsers and codecs (clang with libFuzzer).
find_program(INET_CLANGXX clang++)
if(INET_CLANGXX)
  add_test(NAME inet_core_fuzz
           COMMAND ${TREVALEX_ROOT}/fuzz/inet.sh ${CMAKE_BINARY_DIR}/fuzz-inet 10)
  set_tests_properties(inet_core_fuzz PROPERTIES TIMEOUT 180)
endif()
