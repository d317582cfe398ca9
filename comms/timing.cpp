/*
 * Supplies the millisecond clock from the performance counter when StartTimingUnit found a usable
 * frequency, and from timeGetTime otherwise, and builds the tick timers on that clock.
 */
#include "comms/timing.h"

#include <windows.h>
#include <mmsystem.h>

namespace comms {

uint32_t TicksPerMs = 0;

void ClearFlag(uint32_t& flags, uint32_t mask) { flags &= ~mask; }
void SetFlag(uint32_t& flags, uint32_t mask) { flags |= mask; }
void* AddOffset(void* address, int32_t offset) { return static_cast<char*>(address) + offset; }

uint32_t TicksPerMsOf(uint64_t frequency) {
  // Frequencies of 2^32 or more would make the millisecond division
  // meaningless; the multimedia clock serves then, as it does without a
  // counter.
  if ((frequency >> 32) != 0 || frequency == 0) return 0;
  // Rounds to the nearest count: 3,579,545 Hz gives 3,579 with remainder 545, which rounds up to
  // 3,580 per millisecond.
  const uint32_t perMs = static_cast<uint32_t>(frequency / 1000 + (frequency % 1000 > 500 ? 1 : 0));
  return perMs;
}

uint32_t MillisecondClock() {
  const uint32_t perMs = TicksPerMs;
  if (perMs != 0) {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    // The quotient is cut to 32 bits, so this reading wraps at 2^32 as timeGetTime does.
    return static_cast<uint32_t>(static_cast<uint64_t>(count.QuadPart) / perMs);
  }
  return timeGetTime();
}

void StartTimingUnit() {
  LARGE_INTEGER frequency;
  // Zeroed first, so a failed query leaves frequency 0, which selects the multimedia clock.
  frequency.QuadPart = 0;
  QueryPerformanceFrequency(&frequency);
  TicksPerMs = TicksPerMsOf(static_cast<uint64_t>(frequency.QuadPart));
}

TTickTimer NewTickTimer(uint32_t ticks) { return MakeTickTimer(MillisecondClock(), ticks); }

bool TimerExpired(const TTickTimer& timer) { return TimerExpiredAt(timer, MillisecondClock()); }

}  // namespace comms
