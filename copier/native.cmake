# Platform-free rules of the copier: profile values, paper sizes, fax search,
# capability report, size percent, copy layout.
native_library(native_copier DIR copier SOURCES
  profile.cpp papersizes.cpp faxsearch.cpp capsreport.cpp sizepercent.cpp state.cpp copylayout.cpp scanstop.cpp)
