/*
 * Formats a minute offset as sign, hours and minutes: -330 gives "-0530", and 0 gives "+0000".
 */
#include "inet/zoneoffset.h"

#include <cstdio>
#include <cstdlib>

namespace inet {

std::string ZoneOffsetText(int minutes) {
  // The value is widened before negation so INT_MIN does not overflow.
  long long m = minutes < 0 ? -static_cast<long long>(minutes) : minutes;
  char text[32];
  std::snprintf(text, sizeof text, "%c%02lld%02lld", minutes < 0 ? '-' : '+', m / 60, m % 60);
  return text;
}

}  // namespace inet
