native_test(NAME native_inet_core
  SOURCES ${TREVALEX_ROOT}/tests/inet/core_test.cpp
  LIBS native_inet)
