# Portable part of the GUI library: the form file parser.
add_library(native_gui_formfile STATIC
  ${TREVALEX_ROOT}/gui/formfile.cpp
  ${TREVALEX_ROOT}/gui/colors.cpp
  ${TREVALEX_ROOT}/gui/object.cpp)
