# Platform-free part of the shared form library: the URL opener's rules.
add_library(native_formlib STATIC ${TREVALEX_ROOT}/formlib/browsercommand.cpp)
target_link_libraries(native_formlib PUBLIC native_inet)
# The news banner's rules.
add_library(native_formlib_newsrules STATIC ${TREVALEX_ROOT}/formlib/newsrules.cpp)
