// Tick timers of the communications suite: 55 ms ticks on the scale of the
// millisecond clock. Pure arithmetic, free of the platform.
#pragma once
#include <cstdint>

namespace comms {

// Start and expiry of a timer, in ticks of 55 milliseconds.
struct TTickTimer {
  int32_t StartTick;
  int32_t ExpiryTick;
};
static_assert(sizeof(TTickTimer) == 8, "TTickTimer is two 32-bit values");

constexpr uint32_t kMsPerTick = 55;
// The millisecond clock wraps at 2^32; the tick count it gives runs from 0 to
// kTickPeriod - 1 and then starts again at 0.
constexpr uint32_t kTickPeriod = static_cast<uint32_t>((uint64_t{1} << 32) / kMsPerTick) + 1;

// Tick count of a millisecond clock reading (the reading taken as unsigned,
// so the count never jumps at 2^31).
constexpr int32_t TickOfClock(uint32_t ms) { return static_cast<int32_t>(ms / kMsPerTick); }

// Ticks from `from` to `to`, going forward around the tick period.
constexpr uint32_t TicksBetween(int32_t from, int32_t to) {
  const uint32_t f = static_cast<uint32_t>(from) % kTickPeriod;
  const uint32_t t = static_cast<uint32_t>(to) % kTickPeriod;
  return t >= f ? t - f : t + kTickPeriod - f;
}

// A timer armed at `nowMs` that expires after `ticks` ticks.
constexpr TTickTimer MakeTickTimer(uint32_t nowMs, uint32_t ticks) {
  const uint32_t start = static_cast<uint32_t>(TickOfClock(nowMs));
  return TTickTimer{static_cast<int32_t>(start),
                    static_cast<int32_t>((start + ticks % kTickPeriod) % kTickPeriod)};
}

// True once more ticks have passed since the start than the timer's length.
// Both distances are taken forward around the period, so a timer that
// straddles the clock's wrap expires after its length like any other.
constexpr bool TimerExpiredAt(const TTickTimer& timer, uint32_t nowMs) {
  return TicksBetween(timer.StartTick, TickOfClock(nowMs)) >
         TicksBetween(timer.StartTick, timer.ExpiryTick);
}

}  // namespace comms
