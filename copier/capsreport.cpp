/*
 * Reads the capability report and turns the contrast range into a count of steps.
 */
#include "copier/capsreport.h"

#include <cmath>

namespace copier {

int64_t RoundHalfEven(double value) {
  double whole = std::floor(value);
  double fraction = value - whole;
  // Examples: 2.5 gives 2 and 3.5 gives 4; -0.5 gives 0, since floor is -1, the fraction is 0.5
  // and -1 is odd.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<int64_t>(whole);
}

ScannerCaps ReadScannerCaps(const ProfileReader* report) {
  ScannerCaps caps;
  if (!report) return caps;
  caps.contrastMin = report->ReadInteger("ICAP_CONTRAST", "MinValue", 0);
  caps.contrastMax = report->ReadInteger("ICAP_CONTRAST", "MaxValue", 0);
  int64_t step = report->ReadInteger("ICAP_CONTRAST", "StepValue", 0);
  caps.contrastDefault = report->ReadInteger("ICAP_CONTRAST", "DefaultValue", kUseReportDefault);
  caps.brightnessDefault = report->ReadInteger("ICAP_BRIGHTNESS", "DefaultValue", kUseReportDefault);
  caps.feederAvailable = report->ReadString("MISC", "CAP_FEEDERENABLED", "FALSE") == "TRUE";

  // A negative step is taken by its size.
  step = step < 0 ? -step : step;
  if (step != 0 && caps.contrastMax >= caps.contrastMin) {
    // The span is taken in 64 bits so a wide range cannot overflow. Example: min 0, max 100 and
    // step 10 give 100/10 = 10, plus one, so 11 steps.
    double span = static_cast<double>(int64_t{caps.contrastMax} - caps.contrastMin);
    int64_t steps = RoundHalfEven(span / static_cast<double>(step)) + 1;
    if (step <= INT32_MAX && steps <= INT32_MAX) {
      caps.contrastStep = static_cast<int32_t>(step);
      caps.contrastSteps = static_cast<int32_t>(steps);
      caps.contrastRangeKnown = true;
    }
  }
  if (!caps.contrastRangeKnown) caps.contrastMin = caps.contrastMax = caps.contrastStep = 0;
  return caps;
}

}  // namespace copier
