/*
 * Gives the current local offset as text from the Windows zone data, or GMT when no standard or
 * daylight state is reported.
 */
#include <windows.h>

#include "inet/zoneoffset.h"

namespace inet {

std::string LocalZoneOffset() {
  TIME_ZONE_INFORMATION tz;
  switch (GetTimeZoneInformation(&tz)) {
    case TIME_ZONE_ID_STANDARD:
      return ZoneOffsetText(-static_cast<int>(tz.Bias + tz.StandardBias));
    case TIME_ZONE_ID_DAYLIGHT:
      return ZoneOffsetText(-static_cast<int>(tz.Bias + tz.DaylightBias));
    default:
      return "GMT";
  }
}

}  // namespace inet
