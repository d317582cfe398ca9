# Portable part of the GUI library: the form file parser.
native_library(native_gui_formfile DIR gui SOURCES formfile.cpp colors.cpp object.cpp)
