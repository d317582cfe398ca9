# Platform-free part of the shared form library: the URL opener's rules.
native_library(native_formlib DIR formlib SOURCES browsercommand.cpp)
target_link_libraries(native_formlib PUBLIC native_inet)
# The news banner's rules.
native_library(native_formlib_newsrules DIR formlib SOURCES newsrules.cpp)
