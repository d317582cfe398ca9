/*
 * Holds the single copier state, made on the first call to State(), and copies the scanner probe's
 * findings into it.
 */
#include "copier/state.h"

namespace copier {

void CopierState::ApplyScannerCaps(const ScannerCaps& caps) {
  ContrastMin = caps.contrastMin;
  ContrastMax = caps.contrastMax;
  ContrastStep = caps.contrastStep;
  ContrastDefault = caps.contrastDefault;
  // When the range is unknown, the earlier step count is kept.
  if (caps.contrastRangeKnown) ContrastSteps = caps.contrastSteps;
  ContrastRangeKnown = caps.contrastRangeKnown;
  BrightnessDefault = caps.brightnessDefault;
  FeederAvailable = caps.feederAvailable;
}

CopierState& State() {
  static CopierState state;
  return state;
}

}  // namespace copier
