# Portable core of the scanner library: capability values and containers,
# the report rules, DIB layout and page arithmetic.
add_library(native_scanner STATIC
  ${TREVALEX_ROOT}/scanner/capability_values.cpp
  ${TREVALEX_ROOT}/scanner/capability_report.cpp
  ${TREVALEX_ROOT}/scanner/dib_layout.cpp)
