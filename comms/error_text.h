// Short texts for the suite's error codes and the system's.
#pragma once
#include <string>

#include "comms/system_text.h"

namespace comms {

// The text of `code` (its magnitude: -9002 and 9002 read the same) from the
// error-text table or, failing that, from the system's message table; empty
// when neither knows it. At most 255 characters.
std::string ErrorText(int code);

void StartErrorTextUnit();
void StopErrorTextUnit();

}  // namespace comms
