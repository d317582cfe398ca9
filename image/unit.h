// Start-up and shutdown of the image suite, run by the program in unit
// order (comms, inet, image, then the copier).
#pragma once

namespace image {

// Clears the suite's state, computes the version number and records the
// program's name in "iltwain.ini" (Windows directory).
void UnitStartup();
// Frees the codec libraries that were loaded and clears the suite's state.
void UnitShutdown();

}  // namespace image
