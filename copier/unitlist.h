// The program's ordered list of unit start-up and shutdown steps: the
// communications, Internet and image suites, then the copier itself.
#pragma once

namespace copier {

// Runs every start-up step in order.
void StartUnits();
// Runs the shutdown steps in reverse order.
void StopUnits();

}  // namespace copier
