// Time-zone offsets as header texts ("+0100", "-0530").
#pragma once

#include <string>

namespace inet {

// Minutes east of Greenwich as a sign and four digits, hours then minutes.
std::string ZoneOffsetText(int minutes);

#ifdef _WIN32
// The local offset from the system's time-zone information; "GMT" when the
// system reports neither standard nor daylight time.
std::string LocalZoneOffset();

// LocalZoneOffset as it was at the suite's start-up.
extern std::string LocalZoneText;
#endif

}  // namespace inet
