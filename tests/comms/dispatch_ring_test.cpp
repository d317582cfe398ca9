/*
 * Tests the dispatch ring, a fixed buffer that these cases take to be 8192 bytes. Writes land at
 * Head through the contiguous FreeStretch followed by Received, Consume advances Tail, and Full
 * tells a full ring from an empty one when Head equals Tail. Further tests cover Copy after a skip
 * and across the buffer's end, a scan mark that follows the oldest unexamined byte, and Discard,
 * ClearFull and Release.
 */
#include "comms/dispatch_ring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using comms::DispatchRing;
using comms::kDispatchBufferSize;

namespace {

// Writes `count` bytes of a running pattern through the free stretches, as
// a device read does; answers the bytes written.
uint32_t Write(DispatchRing& ring, uint32_t count, uint8_t& next) {
  // Loops because a free stretch stops at the buffer's end: 300 bytes written from position 8000
  // go in as 192, then 108. A full ring gives room 0, so fewer than count bytes may be written.
  uint32_t written = 0;
  while (written < count) {
    uint32_t room = 0;
    uint8_t* at = ring.FreeStretch(room);
    if (room == 0) break;
    const uint32_t n = std::min(room, count - written);
    for (uint32_t i = 0; i < n; ++i) at[i] = next++;
    ring.Received(n);
    written += n;
  }
  return written;
}

TEST(DispatchRing, PositionsAroundTheEnd) {
  // Each case: bytes written, consumed, written again; then the positions.
  struct Case {
    // In "wraps", 8000 bytes written and consumed put the tail at 8000; 300 more go 192 to the end
    // and 108 from the start, so the head is 108 and the free stretch runs up to the tail, 7892
    // bytes.
    const char* name;
    uint32_t write1, consume, write2;
    uint32_t head, tail;
    bool full;
    uint32_t held, stretch;
  } cases[] = {
      {"empty", 0, 0, 0, 0, 0, false, 0, kDispatchBufferSize},
      {"part", 100, 0, 0, 100, 0, false, 100, kDispatchBufferSize - 100},
      {"whole ring", kDispatchBufferSize, 0, 0, 0, 0, true, kDispatchBufferSize, 0},
      // Emptied, the positions stay where they are (no jump to the start).
      {"emptied", 8000, 8000, 0, 8000, 8000, false, 0, 192},
      {"wraps", 8000, 8000, 300, 108, 8000, false, 300, 7892},
      {"wraps to full", 8000, 100, 292, 100, 100, true, kDispatchBufferSize, 0},
      {"head at the end", 8192 - 10, 8192 - 10, 10, 0, 8182, false, 10, 8182},
      {"full after a wrap", 8000, 8000, kDispatchBufferSize, 8000, 8000, true, kDispatchBufferSize, 0},
      {"full refuses more", kDispatchBufferSize, 0, 50, 0, 0, true, kDispatchBufferSize, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DispatchRing ring;
    uint8_t next = 0;
    EXPECT_EQ(Write(ring, c.write1, next), c.write1);
    ring.Consume(c.consume);
    Write(ring, c.write2, next);
    EXPECT_EQ(ring.Head(), c.head);
    EXPECT_EQ(ring.Tail(), c.tail);
    EXPECT_EQ(ring.Full(), c.full);
    EXPECT_EQ(ring.Held(), c.held);
    EXPECT_EQ(ring.FreeSpace(), kDispatchBufferSize - c.held);
    uint32_t stretch = 99;
    ring.FreeStretch(stretch);
    EXPECT_EQ(stretch, c.stretch);
  }
}

TEST(DispatchRing, CopiesAcrossTheEndAfterASkip) {
  DispatchRing ring;
  uint8_t next = 0;
  Write(ring, 8100, next);
  ring.Consume(8100);
  next = 0;
  Write(ring, 200, next);  // 92 bytes before the end, 108 after
  // Copy starts skip bytes past the tail and takes at most what remains: with 200 held, a count of
  // 500 after a skip of 150 copies 50 bytes starting at pattern byte 150, and a skip of 200 or
  // more copies nothing.
  struct Case {
    uint32_t count, skip, copied;
    uint8_t first;
  } cases[] = {{200, 0, 200, 0}, {50, 80, 50, 80}, {500, 150, 50, 150}, {10, 200, 0, 0}, {10, 300, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " after " + std::to_string(c.skip));
    std::vector<uint8_t> out(c.count + 1, 0xEE);
    ASSERT_EQ(ring.Copy(out.data(), c.count, c.skip), c.copied);
    for (uint32_t i = 0; i < c.copied; ++i) ASSERT_EQ(out[i], static_cast<uint8_t>(c.first + i)) << i;
    // The guard byte after the copied run shows that Copy writes no more than it reports.
    EXPECT_EQ(out[c.copied], 0xEE);
  }
  EXPECT_EQ(ring.Held(), 200u);  // copying takes nothing
}

// The scan mark stays with the held bytes: whatever is consumed, flushed
// or wrapped, the scan goes on at the oldest held byte it has not examined.
TEST(DispatchRing, TheScanGoesOnAtTheOldestUnexaminedByte) {
  // In "taken past the mark", consuming 70 bytes when 40 were examined pulls the scan position up
  // to the tail at 70, which leaves 30 unexamined; examining more than is held stops at the head.
  struct Case {
    const char* name;
    uint32_t write1, scan, consume, write2;
    uint32_t scanPos, unscanned;
  } cases[] = {
      {"part examined, none taken", 100, 40, 0, 0, 40, 60},
      {"taken up to the mark", 100, 40, 40, 0, 40, 60},
      {"taken past the mark", 100, 40, 70, 0, 70, 30},
      {"taken unexamined, then a fill that wraps", 6000, 0, 6000, 3000, 6000, 3000},
      {"examined, taken, then a fill that wraps", 6000, 6000, 6000, 3000, 6000, 3000},
      {"a whole ring unexamined", 8000, 8000, 8000, kDispatchBufferSize, 8000, kDispatchBufferSize},
      {"a whole ring examined", kDispatchBufferSize, kDispatchBufferSize, 0, 0, 0, 0},
      {"examining more than is held", 10, 50, 0, 0, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DispatchRing ring;
    uint8_t next = 0;
    Write(ring, c.write1, next);
    ring.Scanned(c.scan);
    ring.Consume(c.consume);
    Write(ring, c.write2, next);
    EXPECT_EQ(ring.ScanPos(), c.scanPos);
    EXPECT_EQ(ring.Unscanned(), c.unscanned);
    if (c.unscanned != 0) {
      // The byte at the mark equals its index in the written pattern, write1 + write2 - unscanned:
      // 100 - 30 = 70 when the bytes were taken past the mark.
      EXPECT_EQ(ring.At(ring.ScanPos()), static_cast<uint8_t>(c.write1 - c.unscanned + c.write2));
    }
  }
  DispatchRing flushed;
  uint8_t next = 0;
  Write(flushed, 500, next);
  flushed.Scanned(200);
  // Discard drops the 500 held bytes and moves the mark with the tail to 500, so all 10 new bytes
  // are unexamined.
  flushed.Discard();
  Write(flushed, 10, next);
  EXPECT_EQ(flushed.ScanPos(), 500u);
  EXPECT_EQ(flushed.Unscanned(), 10u);
}

TEST(DispatchRing, DiscardClearFullAndRelease) {
  DispatchRing ring;
  uint8_t next = 0;
  Write(ring, 300, next);
  ring.Consume(100);
  // Discard moves the tail up to the head instead of resetting both to zero.
  ring.Discard();
  EXPECT_EQ(ring.Held(), 0u);
  EXPECT_EQ(ring.Tail(), 300u);

  Write(ring, kDispatchBufferSize, next);
  ASSERT_TRUE(ring.Full());
  // A full write of 8192 bytes from position 300 brings the head back to 300; ClearFull makes the
  // full ring empty without moving it.
  ring.ClearFull();
  EXPECT_EQ(ring.Held(), 0u);
  EXPECT_EQ(ring.Head(), 300u);

  // Release frees the buffer and zeroes both positions, after which the ring offers no room and
  // copies nothing.
  ring.Release();
  EXPECT_FALSE(ring.Allocated());
  EXPECT_EQ(ring.Data(), nullptr);
  EXPECT_EQ(ring.Head() + ring.Tail(), 0u);
  uint32_t stretch = 99;
  ring.FreeStretch(stretch);
  EXPECT_EQ(stretch, 0u);
  uint8_t out[4];
  EXPECT_EQ(ring.Copy(out, 4, 0), 0u);
}

}  // namespace
