# Platform-free rules of the copier: profile values, paper sizes, fax search,
# capability report, size percent, copy layout.
add_library(native_copier STATIC
  ${TREVALEX_ROOT}/copier/profile.cpp
  ${TREVALEX_ROOT}/copier/papersizes.cpp
  ${TREVALEX_ROOT}/copier/faxsearch.cpp
  ${TREVALEX_ROOT}/copier/capsreport.cpp
  ${TREVALEX_ROOT}/copier/sizepercent.cpp
  ${TREVALEX_ROOT}/copier/state.cpp
  ${TREVALEX_ROOT}/copier/copylayout.cpp
  ${TREVALEX_ROOT}/copier/scanstop.cpp)
