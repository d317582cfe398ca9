// Length units of the copier: paper sizes are whole millimetres, the scan
// frame and the print layout work in inches.
#pragma once

namespace copier {

// The copier's own factor: 1/25.34, not 1/25.4. Scan frames and print
// layouts of every stored job were made with it.
constexpr double kInchesPerMillimetre = 0.0394632991318074191;

constexpr double MillimetresToInches(int millimetres) { return millimetres * kInchesPerMillimetre; }

}  // namespace copier
