# The platform-free core of the virtual scanner: containers, capability
# set, state table, profile, page rendering and the device model.
add_library(native_virtualscanner STATIC
  ${TREVALEX_ROOT}/outside/virtualscanner/bmp_page.cpp
  ${TREVALEX_ROOT}/outside/virtualscanner/capabilities.cpp
  ${TREVALEX_ROOT}/outside/virtualscanner/capability.cpp
  ${TREVALEX_ROOT}/outside/virtualscanner/chart.cpp
  ${TREVALEX_ROOT}/outside/virtualscanner/device.cpp
  ${TREVALEX_ROOT}/outside/virtualscanner/page_render.cpp
  ${TREVALEX_ROOT}/outside/virtualscanner/profile.cpp
  ${TREVALEX_ROOT}/outside/virtualscanner/state_table.cpp)
