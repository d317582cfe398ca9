# Portable core of the scanner library: capability values and containers,
# the report rules, DIB layout and page arithmetic.
native_library(native_scanner DIR scanner SOURCES capability_values.cpp capability_report.cpp dib_layout.cpp)
