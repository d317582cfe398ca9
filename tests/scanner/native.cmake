native_test(NAME scanner_core_native
  SOURCES ${TREVALEX_ROOT}/tests/scanner/capability_values_test.cpp
          ${TREVALEX_ROOT}/tests/scanner/capability_report_test.cpp
          ${TREVALEX_ROOT}/tests/scanner/dib_layout_test.cpp
  LIBS native_scanner)
