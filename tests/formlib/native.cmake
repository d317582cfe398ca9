native_test(NAME native_formlib_browsercommand
  SOURCES ${TREVALEX_ROOT}/tests/formlib/browsercommand_test.cpp
  LIBS native_formlib)
