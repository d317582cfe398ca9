native_test(NAME native_copier_rules
  SOURCES ${TREVALEX_ROOT}/tests/copier/rules_test.cpp
  LIBS native_copier)
