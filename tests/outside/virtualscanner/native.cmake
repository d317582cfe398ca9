# Native tests of the virtual scanner's portable core (ASan and UBSan).
native_test(NAME native_virtualscanner_tests
  SOURCES ${TREVALEX_ROOT}/tests/outside/virtualscanner/containers_test.cpp
          ${TREVALEX_ROOT}/tests/outside/virtualscanner/device_test.cpp
          ${TREVALEX_ROOT}/tests/outside/virtualscanner/render_test.cpp
  LIBS native_virtualscanner)
