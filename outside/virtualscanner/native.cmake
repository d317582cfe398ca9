# The platform-free core of the virtual scanner: containers, capability
# set, state table, profile, page rendering and the device model.
native_library(native_virtualscanner DIR outside/virtualscanner SOURCES
  bmp_page.cpp capabilities.cpp capability.cpp chart.cpp device.cpp page_render.cpp profile.cpp
  state_table.cpp)
