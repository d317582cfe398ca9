// Start-up and shutdown of the communications suite's units, run by the
// program in its ordered start-up list. Each unit counts its requests, so a
// repeated start-up or shutdown does the work once. Without Winsock the
// suite still starts: the device socket records the failure.
#pragma once

namespace comms {

void UnitStartup();
void UnitShutdown();

}  // namespace comms
