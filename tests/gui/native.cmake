native_test(NAME gui_formfile_native
  SOURCES ${TREVALEX_ROOT}/tests/gui/formfile_test.cpp
  LIBS native_gui_formfile)
