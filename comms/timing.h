// The suite's millisecond clock, tick timers and flag-word helpers.
#pragma once
#include <cstdint>

#include "comms/ticks.h"

namespace comms {

// Performance-counter counts per millisecond, or 0 when the multimedia clock
// is used. Set by the timing unit's start-up.
extern uint32_t TicksPerMs;

void ClearFlag(uint32_t& flags, uint32_t mask);
void SetFlag(uint32_t& flags, uint32_t mask);
void* AddOffset(void* address, int32_t offset);

// Milliseconds that wrap at 2^32; callers compare differences.
uint32_t MillisecondClock();
// Counts per millisecond for a performance-counter frequency (0: use the
// multimedia clock).
uint32_t TicksPerMsOf(uint64_t frequency);
// Sets TicksPerMs from the performance counter's frequency.
void StartTimingUnit();

// A timer that expires after `ticks` ticks of 55 ms from now.
TTickTimer NewTickTimer(uint32_t ticks);
bool TimerExpired(const TTickTimer& timer);

}  // namespace comms
