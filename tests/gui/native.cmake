native_test(NAME gui_formfile_native
  SOURCES ${TREVALEX_ROOT}/tests/gui/formfile_test.cpp
  LIBS native_gui_formfile)

# A short fuzz run of the form file parser (clang with libFuzzer).
if(EXISTS /usr/bin/clang++)
  add_test(NAME gui_formfile_fuzz
           COMMAND ${TREVALEX_ROOT}/fuzz/gui.sh ${CMAKE_BINARY_DIR}/fuzz-gui 10
           WORKING_DIRECTORY ${TREVALEX_ROOT})
endif()
