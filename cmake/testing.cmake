# trevalex_test(NAME name SOURCES ... LIBS ... [OWN_MAIN] [LABELS ...]
#               [LOCKS ...] [TIMEOUT s])
# Builds a GoogleTest program for Windows and registers it with CTest; CTest
# runs it under Wine (CMAKE_CROSSCOMPILING_EMULATOR) with build/bin as the
# working directory. One program holds many cases: Wine costs 1-3 s a start.
# Sources may include .rc files. LOCKS names shared state the program
# changes (for instance "wineprefix" for the registry, WIN.INI and the
# Windows folder, "twain" for the scanner set-up, "cups" for the printers):
# CTest then never runs two holders of one lock at once.
function(trevalex_test)
  cmake_parse_arguments(T "OWN_MAIN" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;LOCKS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_OWN_MAIN)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} gmock gtest)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} gmock gtest_main)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_color=no
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(T_LOCKS)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "wine;${T_LABELS}")
endfunction()

# trevalex_script_test(NAME name COMMAND ...): a host-side test (shell or
# Python) that drives Windows programs or checks their output natively.
function(trevalex_script_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "COMMAND;LABELS;LOCKS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_COMMAND} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "host;${T_LABELS}")
  if(T_LOCKS)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  endif()
endfunction()
