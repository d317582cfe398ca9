native_test(NAME native_copier_rules
  SOURCES ${TREVALEX_ROOT}/tests/copier/rules_test.cpp
  LIBS native_copier)

native_test(NAME native_copier_layout
  SOURCES ${TREVALEX_ROOT}/tests/copier/copylayout_test.cpp
  LIBS native_copier)
