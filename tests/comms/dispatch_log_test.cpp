/*
 * Tests the dispatch log, a bounded store in which each entry takes a 16-byte header plus its
 * data. Adding an entry discards the oldest whole entries until it fits, Entries lists what
 * remains oldest first, and Free reports the bytes left.
 */
#include "comms/dispatch_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using comms::DispatchLog;
using comms::TDispatchLogEntry;

namespace {

// Value tags the entry so that Listing shows which entries survive; DataLength sets how many bytes
// Add takes from the data pointer.
TDispatchLogEntry Header(uint32_t value, uint32_t dataLength) {
  TDispatchLogEntry h{};
  h.Kind = comms::lkDispatch;
  h.SubKind = comms::lsReadCom;
  h.Value = value;
  h.DataLength = dataLength;
  return h;
}

std::string Listing(const DispatchLog& log) {
  std::string s;
  for (const auto& r : log.Entries())
    s += std::to_string(r.header.Value) + ":" + std::string(r.data.begin(), r.data.end()) + " ";
  return s;
}

TEST(DispatchLog, DiscardsTheOldestEntriesToMakeRoom) {
  DispatchLog log(64);
  ASSERT_TRUE(log.Add(Header(1, 0), nullptr));                 // 16 bytes
  ASSERT_TRUE(log.Add(Header(2, 16), "sixteen bytes..."));     // 32 bytes
  // 64 less 16 and 32.
  EXPECT_EQ(log.Free(), 16u);
  // Entry 1 leaves, which frees 32 bytes, and the 24-byte entry then leaves 8.
  ASSERT_TRUE(log.Add(Header(3, 8), "eight..."));              // 24: the first goes
  EXPECT_EQ(Listing(log), "2:sixteen bytes... 3:eight... ");
  EXPECT_EQ(log.Free(), 8u);
}

TEST(DispatchLog, KeepsEntriesWholeWhileWrapping) {
  DispatchLog log(100);
  std::vector<std::string> added;
  for (int i = 0; i < 40; ++i) {
    const std::string data(static_cast<size_t>(i % 13), static_cast<char>('a' + i % 26));
    ASSERT_TRUE(log.Add(Header(static_cast<uint32_t>(i), static_cast<uint32_t>(data.size())), data.data()));
    added.push_back(std::to_string(i) + ":" + data + " ");
    // What remains is always a run of the newest entries, each intact, and
    // the free count matches what they occupy.
    const auto entries = log.Entries();
    uint32_t used = 0;
    std::string expect;
    // The listing must equal the last entries.size() items added, so entries only ever leave from
    // the oldest end.
    for (size_t k = added.size() - entries.size(); k < added.size(); ++k) expect += added[k];
    for (const auto& e : entries) used += 16 + e.header.DataLength;
    ASSERT_EQ(Listing(log), expect) << i;
    ASSERT_EQ(used + log.Free(), 100u) << i;
  }
}

TEST(DispatchLog, AnEntryAsLargeAsTheRingIsNotStoredAtAll) {
  DispatchLog log(64);
  ASSERT_TRUE(log.Add(Header(1, 4), "keep"));
  const std::string big(48, 'x');  // 16 + 48 = 64: no room for it even alone
  EXPECT_FALSE(log.Add(Header(2, 48), big.data()));
  EXPECT_EQ(Listing(log), "1:keep ");
  // Needing 63 bytes, this entry discards the 20-byte entry 1 and then fits, so an entry must be
  // strictly smaller than the ring.
  EXPECT_TRUE(log.Add(Header(3, 47), big.data()));  // 63 bytes fit once the rest is gone
  EXPECT_EQ(log.Entries().size(), 1u);
}

}  // namespace
