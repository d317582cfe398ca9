// What the copier keeps from the scanner library's capability report
// "TolkTWCP.INI": the contrast range and default, the brightness default and
// whether a document feeder exists.
#pragma once
#include <cstdint>

#include "copier/profile.h"

namespace copier {

// The scanner library reads a contrast or brightness of this value or more
// as "take the default of the report".
constexpr int32_t kUseReportDefault = 9999;

struct ScannerCaps {
  int32_t contrastMin = 0;
  int32_t contrastMax = 0;
  int32_t contrastStep = 0;
  int32_t contrastDefault = kUseReportDefault;
  int32_t contrastSteps = 0;
  bool contrastRangeKnown = false;
  int32_t brightnessDefault = kUseReportDefault;
  bool feederAvailable = false;
};

// Reads the report. nullptr stands for no current report (the library did
// not run): the defaults apply. A step of 0, a maximum below the minimum or
// more steps than fit 32 bits make the range unknown, with all three range
// values 0.
ScannerCaps ReadScannerCaps(const ProfileReader* report);

// Nearest integer, halves to the even neighbour.
int64_t RoundHalfEven(double value);

}  // namespace copier
