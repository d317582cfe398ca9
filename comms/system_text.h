// Tidying of message texts that come from the operating system.
#pragma once
#include <string>

namespace comms {

// Control characters become spaces and runs of spaces shrink to one; a single
// leading or trailing space stays (a text ending in a line break ends in one
// space).
std::string CleanSystemText(std::string text);

}  // namespace comms
