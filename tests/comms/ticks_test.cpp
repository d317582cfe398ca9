#include "comms/ticks.h"

#include <gtest/gtest.h>

using comms::kMsPerTick;
using comms::MakeTickTimer;
using comms::TimerExpiredAt;
using comms::TTickTimer;

namespace {

constexpr uint32_t Ms(uint32_t tick) { return tick * kMsPerTick; }

TEST(TickTimer, ExpiresOnlyAfterItsLength) {
  const TTickTimer t{100, 200};
  const struct { uint32_t nowMs; bool expired; } cases[] = {
      {Ms(100), false}, {Ms(150), false}, {Ms(200) + 54, false},
      {Ms(201), true}, {Ms(5000), true},
  };
  for (const auto& c : cases) EXPECT_EQ(TimerExpiredAt(t, c.nowMs), c.expired) << c.nowMs;
}

// Timers armed just before the clock passes 2^31 and 2^32 run their length
// in milliseconds, give or take one tick, and not a day longer.
TEST(TickTimer, RunsItsLengthAcrossTheClockWraps) {
  const uint32_t starts[] = {0x7FFFFF00u, 0xFFFFFF00u, 0xFFFFFFFFu, 0u};
  const uint32_t lengths[] = {1, 2, 20, 1000};
  for (uint32_t start : starts) {
    for (uint32_t ticks : lengths) {
      const TTickTimer t = MakeTickTimer(start, ticks);
      const uint32_t lengthMs = ticks * kMsPerTick;
      EXPECT_FALSE(TimerExpiredAt(t, start)) << start << "+" << ticks;
      // Never early by more than the tick the start fell into.
      EXPECT_FALSE(TimerExpiredAt(t, start + lengthMs - kMsPerTick)) << start << "+" << ticks;
      // Expired within two ticks after its length, wrap or no wrap.
      EXPECT_TRUE(TimerExpiredAt(t, start + lengthMs + 2 * kMsPerTick)) << start << "+" << ticks;
      EXPECT_TRUE(TimerExpiredAt(t, start + lengthMs + 3600 * 1000)) << start << "+" << ticks;
    }
  }
}

}  // namespace
