// The dispatcher base driven by a scripted device.
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "comms/dispatcher.h"

using namespace comms;

namespace {

// A device that answers reads from a script: each step is either bytes or a
// failure code.
class ScriptedDispatcher : public TApdBaseDispatcher {
 public:
  struct Step {
    std::string bytes;
    int32_t failure;  // negative: the read fails with this result
  };
  std::deque<Step> script;
  int errorsReported = 0;
  int closes = 0;

  ScriptedDispatcher() { DeviceId = 7; }
  ~ScriptedDispatcher() override { ShutdownDispatcher(); }

  void Feed(const std::string& bytes) { script.push_back({bytes, 0}); }
  uint32_t Pending() const {
    uint32_t n = 0;
    for (const auto& s : script) n += s.failure < 0 ? 1 : static_cast<uint32_t>(s.bytes.size());
    return n;
  }
  // The status the device reports besides its input.
  int32_t lineErrors = 0;
  int32_t outQueued = 0;

  void Service() { ServicePass(true); }

  int32_t FlushDevice(int32_t) override { return 0; }
  int32_t ReadDeviceStatus(TDeviceStatus& status) override {
    status.InQueueCount = static_cast<int32_t>(Pending());
    status.OutQueueCount = outQueued;
    return lineErrors;
  }
  int32_t ReportDeviceError(int32_t) override {
    ++errorsReported;
    return 0;
  }
  int32_t GetLineSettings(DCB&) override { return 0; }
  int32_t ReadDevice(void* buffer, uint32_t count) override {
    if (script.empty()) return 0;
    Step& s = script.front();
    if (s.failure < 0) {
      const int32_t f = s.failure;
      script.pop_front();
      return f;
    }
    const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(s.bytes.size()));
    memcpy(buffer, s.bytes.data(), n);
    s.bytes.erase(0, n);
    if (s.bytes.empty()) script.pop_front();
    return static_cast<int32_t>(n);
  }
  int32_t WriteDevice(const void*, uint32_t count) override { return static_cast<int32_t>(count); }
  bool PrepareConnection() override { return true; }
  void StartDispatching() override { DispatchStarted = true; }
  void StopDispatching() override { DispatchStarted = false; }
  int32_t OpenDevice(const std::string&, uint32_t, uint32_t) override { return DeviceId; }
  int32_t CloseDevice() override {
    ++closes;
    DeviceId = -1;
    return 0;
  }
  int32_t ProcessDevice() override { return 0; }

  // Moves both ends of the empty ring to `position` by passing that many
  // bytes through it.
  void MoveRingTo(uint32_t position) {
    Feed(std::string(position, '.'));
    FillDispatchBuffer();
    Take(position);
  }

  std::string Take(uint32_t count = 100000) {
    std::string out(count, '\0');
    out.resize(GetBlock(&out[0], count));
    return out;
  }
};

struct Heard {
  uint32_t notice, value2, value3;
};

TEST(DispatchBuffer, CountsEmptyAndFullRings) {
  ScriptedDispatcher d;
  d.MoveRingTo(100);
  EXPECT_EQ(d.BytesAvailable(), 0u);
  d.Feed(std::string(8192, 'f'));
  d.FillDispatchBuffer();
  ASSERT_EQ(d.BufferHead(), d.BufferTail());
  EXPECT_EQ(d.BytesAvailable(), 8192u);
}

TEST(DispatchBuffer, SecondReadWrapsToTheStartOfTheRing) {
  ScriptedDispatcher d;
  d.MoveRingTo(8000);
  d.LastAvailPos = 8000;
  std::string data;
  for (int i = 0; i < 300; ++i) data += static_cast<char>('a' + i % 26);
  d.Feed(data);
  ASSERT_TRUE(d.FillDispatchBuffer());
  EXPECT_EQ(d.BufferHead(), 108u);
  EXPECT_EQ(d.BytesAvailable(), 300u);
  EXPECT_EQ(d.Take(), data);
  EXPECT_EQ(d.BufferTail(), 108u);
}

TEST(DispatchBuffer, FillsToFullAndStops) {
  ScriptedDispatcher d;
  d.Feed(std::string(9000, 'x'));
  ASSERT_TRUE(d.FillDispatchBuffer());
  EXPECT_TRUE(d.BufferFull());
  EXPECT_EQ(d.BytesAvailable(), 8192u);
  EXPECT_TRUE(d.FillDispatchBuffer());  // full: nothing more is read
  EXPECT_EQ(d.Pending(), 808u);
  EXPECT_EQ(d.Take(8000).size(), 8000u);
  EXPECT_FALSE(d.BufferFull());
  ASSERT_TRUE(d.FillDispatchBuffer());
  EXPECT_EQ(d.BytesAvailable(), 1000u);
}

// A failed read never moves the ring, in the first read or the second.
TEST(DispatchBuffer, FailedReadsCountAsNothing) {
  ScriptedDispatcher d;
  d.script.push_back({"", -10054});
  d.Feed("later");
  ASSERT_TRUE(d.FillDispatchBuffer());
  EXPECT_EQ(d.BytesAvailable(), 0u);
  EXPECT_EQ(d.errorsReported, 1);

  ScriptedDispatcher w;
  w.MoveRingTo(8190);
  w.Feed("ab");                       // fills up to the end of the ring
  w.script.push_back({"", -10054});   // the second read fails
  w.Feed("cdef");
  ASSERT_TRUE(w.FillDispatchBuffer());
  EXPECT_EQ(w.BufferHead(), 0u);
  EXPECT_EQ(w.BytesAvailable(), 2u);
  EXPECT_EQ(w.errorsReported, 1);
  ASSERT_TRUE(w.FillDispatchBuffer());
  EXPECT_EQ(w.Take(), "abcdef");
}

class Listening : public ::testing::Test {
 protected:
  void SetUp() override {
    d.RegisterEventHandler([this](uint32_t n, uint32_t v2, uint32_t v3) { heard.push_back({n, v2, v3}); });
  }
  std::string Notices() const {
    std::string s;
    for (const auto& h : heard) s += std::to_string(h.notice - 0x7E00) + ":" + std::to_string(h.value2) + " ";
    return s;
  }
  ScriptedDispatcher d;
  std::vector<Heard> heard;
};

TEST_F(Listening, DataTriggersFireOncePerMatch) {
  const struct { const char* text; bool ignoreCase; const char* input; int fires; } cases[] = {
      {"abc", false, "xababc", 1}, {"abc", false, "abcabc", 2}, {"OK", true, "ok", 1},
      {"OK", false, "ok", 0},      {"OK", true, "\r\nOk\r\n", 1},
  };
  for (const auto& c : cases) {
    ScriptedDispatcher one;
    int fired = 0;
    const int32_t handle = one.AddDataTrigger(c.text, c.ignoreCase);
    ASSERT_GT(handle, 0);
    one.RegisterEventHandler([&](uint32_t n, uint32_t v2, uint32_t v3) {
      if (n == NoticeDataTrigger && v2 == static_cast<uint32_t>(handle) && (v3 & 0xFFFF) == strlen(c.text)) ++fired;
    });
    one.Feed(c.input);
    one.Service();
    EXPECT_EQ(fired, c.fires) << c.text << " in " << c.input;
  }
}

TEST_F(Listening, TriggersCompletingTogetherComeAfterTheLengthNotice) {
  const int32_t shortOne = d.AddDataTrigger("OK", false);
  const int32_t longOne = d.AddDataTrigger("LOOK", false);
  d.AvailThreshold = 3;
  d.PortTag = 2;
  d.Feed("abcdeLOOK");
  d.Service();
  // 5 bytes precede the longer text; the later-added trigger is told first.
  // (Nobody took the bytes, so all 9 are announced again after the scan.)
  ASSERT_EQ(Notices(), "1:5 2:" + std::to_string(longOne) + " 2:" + std::to_string(shortOne) + " 1:9 ");
  EXPECT_EQ(heard[1].value3, 2u * 65536u + 4u);
  EXPECT_EQ(heard[2].value3, 2u * 65536u + 2u);
  EXPECT_EQ(d.AddDataTrigger(std::string(23, 'x'), false), -5002);
}

TEST_F(Listening, LengthTriggerAndWhatHandlersTake) {
  d.AvailThreshold = 5;
  d.Feed("1234");
  d.Service();
  EXPECT_EQ(Notices(), "");
  d.Feed("5");
  d.Service();
  EXPECT_EQ(Notices(), "1:5 ");

  // All handlers see the same bytes; the ring advances by the most any took.
  const struct { uint32_t first, second; bool result; uint32_t left; } cases[] = {
      {3, 5, true, 0}, {3, 4, false, 1}, {0, 0, false, 5},
  };
  for (const auto& c : cases) {
    ScriptedDispatcher t;
    std::string a, b;
    t.RegisterEventHandler([&](uint32_t, uint32_t, uint32_t) { a = t.Take(c.first); });
    t.RegisterEventHandler([&](uint32_t, uint32_t, uint32_t) { b = t.Take(c.second); });
    t.Feed("hello");
    t.FillDispatchBuffer();
    EXPECT_EQ(t.Notify(NoticeDataAvailable, 5, 0), c.result) << c.first << "," << c.second;
    EXPECT_EQ(a, std::string("hello").substr(0, c.first));
    EXPECT_EQ(b, std::string("hello").substr(0, c.second));
    EXPECT_EQ(t.BytesAvailable(), c.left);
  }
}

// Input that fills the whole ring in one pass, round to the position of the
// last announcement, is announced all the same: the stream never stalls.
TEST(LengthTrigger, KeepsAnnouncingWhenTheRingComesRoundToTheSamePlace) {
  ScriptedDispatcher d;
  d.AvailThreshold = 1;
  std::string taken;
  d.RegisterEventHandler([&](uint32_t notice, uint32_t, uint32_t) {
    if (notice == NoticeDataAvailable) taken += d.Take();
  });
  std::string data;
  for (int i = 0; i < 5 * 8192; ++i) data += static_cast<char>('a' + i % 23);
  for (size_t at = 0; at < data.size(); at += 8192) d.Feed(data.substr(at, 8192));
  for (int pass = 0; pass < 20 && taken.size() < data.size(); ++pass) d.Service();
  EXPECT_TRUE(taken == data) << taken.size();
}

TEST_F(Listening, HandlersRemovedDuringADeliveryAreSkippedThenFreed) {
  int second = 0;
  d.RegisterEventHandler([this](uint32_t, uint32_t, uint32_t) { d.DeregisterEventHandler(2); });
  d.RegisterEventHandler([&second](uint32_t, uint32_t, uint32_t) { ++second; });
  EXPECT_TRUE(d.Notify(NoticeTimerTrigger, 1, 0));
  EXPECT_EQ(second, 0);
  EXPECT_EQ(d.EventHandlers().size(), 2u);
  EXPECT_TRUE(d.HandlersPresent());
}

TEST_F(Listening, CloseInsideANoticeStopsTheDeliveryAndReleasesAfterThePass) {
  int later = 0;
  const int32_t trigger = d.AddDataTrigger("bye", false);
  d.RegisterEventHandler([this, trigger](uint32_t n, uint32_t v2, uint32_t) {
    if (n == NoticeDataTrigger && v2 == static_cast<uint32_t>(trigger)) {
      d.CloseDispatcher();
      EXPECT_TRUE(d.DispatchBuffer() != nullptr);  // still there inside the delivery
    }
  });
  d.RegisterEventHandler([&later](uint32_t, uint32_t, uint32_t) { ++later; });
  d.Feed("bye");
  d.Service();
  EXPECT_EQ(later, 0);
  EXPECT_EQ(d.closes, 1);
  EXPECT_EQ(d.DispatchBuffer(), nullptr);
}

TEST_F(Listening, TimerAndStatusTriggersFireOncePerArming) {
  const int32_t timer = d.AddTimerTrigger();
  ASSERT_EQ(d.SetTimerTrigger(static_cast<uint32_t>(timer), 1, true), 0);
  const int32_t carrier = d.AddStatusTrigger(stModem);
  // Lines masked by the high byte, told when they differ from the low byte:
  // here, when the carrier comes on.
  ASSERT_EQ(d.SetStatusTrigger(static_cast<uint32_t>(carrier), 0x8000, true), 0);
  d.Service();
  EXPECT_EQ(Notices(), "");
  d.ModemStatusBits |= kModemCarrier;
  d.Service();
  EXPECT_EQ(Notices(), "4:" + std::to_string(carrier) + " ");
  Sleep(150);
  d.Service();
  d.Service();
  EXPECT_EQ(Notices(), "4:" + std::to_string(carrier) + " 3:" + std::to_string(timer) + " ");
  EXPECT_EQ(d.SetTimerTrigger(999, 1, true), -5003);
  EXPECT_EQ(d.RemoveTrigger(static_cast<uint32_t>(timer)), 0);
  EXPECT_EQ(d.RemoveTrigger(static_cast<uint32_t>(timer)), -5003);
}

// Status triggers of the kinds that watch the device's errors, its output
// queue and its event flag: each fires once per arming, with the count that
// fired it for the output kinds.
TEST_F(Listening, StatusTriggersWatchErrorsOutputAndEvents) {
  d.OutBufferSize = 1000;
  const struct {
    const char* what;
    uint32_t kind;
    uint16_t value;
    std::function<void(ScriptedDispatcher&)> quiet, firing;
    uint32_t count;
    uint16_t valueAfter;
  } cases[] = {
      {"line errors", stLine, 0x06, [](ScriptedDispatcher& t) { t.lineErrors = 0x01; },
       [](ScriptedDispatcher& t) { t.lineErrors = 0x04; }, 0, 0x05},
      {"output free", stOutBuffFree, 600, [](ScriptedDispatcher& t) { t.outQueued = 401; },
       [](ScriptedDispatcher& t) { t.outQueued = 400; }, 600, 600},
      {"output queued", stOutBuffUsed, 10, [](ScriptedDispatcher& t) { t.outQueued = 11; },
       [](ScriptedDispatcher& t) { t.outQueued = 3; }, 3, 10},
      {"device event", stOutSent, 0, [](ScriptedDispatcher&) {},
       [](ScriptedDispatcher& t) { t.StatusEventPending = true; }, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDispatcher t;
    t.OutBufferSize = 1000;
    std::vector<Heard> told;
    t.RegisterEventHandler([&told](uint32_t n, uint32_t v2, uint32_t v3) { told.push_back({n, v2, v3}); });
    const int32_t handle = t.AddStatusTrigger(c.kind);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(t.SetStatusTrigger(static_cast<uint32_t>(handle), c.value, true), 0);
    c.quiet(t);
    t.Service();
    EXPECT_TRUE(told.empty());
    c.firing(t);
    t.Service();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].notice, NoticeStatusTrigger);
    EXPECT_EQ(told[0].value2, static_cast<uint32_t>(handle));
    EXPECT_EQ(told[0].value3, c.count);
    EXPECT_EQ(t.StatusTriggerList()[0]->Value, c.valueAfter);
    EXPECT_FALSE(t.StatusTriggerList()[0]->Armed);
    EXPECT_FALSE(t.StatusHit());  // the pass has reset the hits
    t.Service();
    EXPECT_EQ(told.size(), 1u);  // once per arming
    EXPECT_FALSE(t.StatusEventPending);
  }
}

// A handler that flushes the input inside a delivery: the delivery consumes
// everything, and no trigger fires on the flushed bytes afterwards.
TEST_F(Listening, FlushInsideADeliveryDiscardsTheRestUnscanned) {
  const int32_t go = d.AddDataTrigger("go", false);
  d.AvailThreshold = 1;
  int flushes = 0;
  d.RegisterEventHandler([&](uint32_t n, uint32_t v2, uint32_t) {
    if (n == NoticeDataTrigger && v2 == static_cast<uint32_t>(go) && flushes++ == 0) d.FlushInput();
  });
  d.Feed("go and go again");
  d.Service();
  EXPECT_EQ(Notices(), "2:" + std::to_string(go) + " ");
  EXPECT_EQ(d.BytesAvailable(), 0u);
  // Input after the flush is scanned and announced as usual.
  d.Feed("xgo");
  d.Service();
  EXPECT_EQ(Notices(), "2:" + std::to_string(go) + " 1:1 2:" + std::to_string(go) + " 1:3 ");
  EXPECT_EQ(d.Take(), "xgo");
}

// Bytes taken outside a delivery before they were scanned are gone: the
// scan goes on from the oldest byte still held, over everything that came
// in after them, also when that input wraps round the end of the ring.
TEST(DataTriggers, ScanEveryByteThatFollowsATakeOutsideADelivery) {
  const struct { const char* what; uint32_t at; } cases[] = {
      {"before the end of the ring", 100},
      {"across the end of the ring", 2191},
      {"after the wrap", 2500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDispatcher d;
    const int32_t go = d.AddDataTrigger("go", false);
    int fired = 0;
    d.RegisterEventHandler([&](uint32_t n, uint32_t v2, uint32_t) {
      fired += n == NoticeDataTrigger && v2 == static_cast<uint32_t>(go);
    });
    d.Feed(std::string(6000, '.'));
    ASSERT_TRUE(d.FillDispatchBuffer());
    ASSERT_EQ(d.Take(6000).size(), 6000u);
    std::string more(3000, '.');
    more.replace(c.at, 2, "go");
    d.Feed(more);
    ASSERT_TRUE(d.FillDispatchBuffer());
    ASSERT_EQ(d.BufferHead(), 808u);  // the new input wrapped
    while (d.CheckDataTriggers()) {
    }
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(d.BytesAvailable(), 3000u);
  }
}

// An event handler keeps the id its registration gave it, whatever was
// deregistered before, inside a delivery or outside one.
TEST(EventHandlers, KeepTheirRegistrationIdsAfterOthersAreRemoved) {
  const struct { const char* what; std::vector<size_t> removed; const char* called; } cases[] = {
      {"the first, then the second", {0, 1}, "2 3 "},
      {"the second, then the fourth", {1, 3}, "0 2 "},
      {"the last, then the first", {3, 0}, "1 2 "},
      {"one twice", {1, 1, 2}, "0 3 "},
      {"an id never given", {7}, "0 1 2 3 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDispatcher d;
    std::string called;
    for (int id = 0; id < 4; ++id)
      d.RegisterEventHandler([&called, id](uint32_t, uint32_t, uint32_t) { called += std::to_string(id) + " "; });
    for (size_t id : c.removed) d.DeregisterEventHandler(id);
    d.Notify(NoticeTimerTrigger, 1, 0);
    EXPECT_EQ(called, c.called);
  }
}

TEST(DispatchLogging, RecordsReadsAndTriggersWithTheirNames) {
  ScriptedDispatcher d;
  d.RegisterEventHandler([](uint32_t, uint32_t, uint32_t) {});
  d.StartLogging(4096);
  d.AddDataTrigger("go", false);
  d.Feed("go");
  d.Service();
  const auto entries = d.LogEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].header.Kind, lkDispatch);
  EXPECT_EQ(entries[0].header.SubKind, lsReadCom);
  EXPECT_EQ(std::string(entries[0].data.begin(), entries[0].data.end()), "go");
  EXPECT_EQ(entries[1].header.Kind, lkTrigger);
  EXPECT_EQ(entries[1].header.SubKind, lsData);
  const std::string listing = d.LogListing();
  EXPECT_EQ(listing.rfind("Time      Type", 0), 0u);
  EXPECT_NE(listing.find("Dispatch  ReadCom"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Trigger   Data"), std::string::npos) << listing;

  // A small log keeps only whole entries.
  ScriptedDispatcher small;
  small.StartLogging(64);
  small.Feed(std::string(40, 'z'));  // 16 + 40: fits
  small.FillDispatchBuffer();
  small.Feed(std::string(60, 'y'));  // 16 + 60: too large, stored not at all
  small.FillDispatchBuffer();
  const auto kept = small.LogEntries();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].data.size(), 40u);
}

TEST(DispatcherRegistry, FindsByDeviceAndKeepsPositions) {
  const size_t before = DispatcherListCount();
  auto* a = new ScriptedDispatcher;
  auto* b = new ScriptedDispatcher;
  auto* c = new ScriptedDispatcher;
  a->DeviceId = 101;
  b->DeviceId = 102;
  c->DeviceId = 103;
  EXPECT_EQ(FindDispatcherOf<ScriptedDispatcher>(102), b);
  EXPECT_EQ(FindDispatcher(104), nullptr);
  delete b;  // a hole stays in the middle
  EXPECT_EQ(DispatcherListCount(), before + 3);
  EXPECT_EQ(FindDispatcher(102), nullptr);
  delete c;  // trailing holes go
  EXPECT_EQ(DispatcherListCount(), before + 1);
  delete a;
  EXPECT_EQ(DispatcherListCount(), before);
  EXPECT_EQ(FindDispatcher(101), nullptr);
}

// Device ids are reused (Winsock gives a closed socket's number to a later
// socket): a closed dispatcher, even the one looked up last, no longer
// answers for its old id, and the dispatcher that has it now is found.
TEST(DispatcherRegistry, AClosedDispatcherNoLongerAnswersForItsId) {
  ScriptedDispatcher closed;
  closed.DeviceId = 120;
  ASSERT_EQ(FindDispatcherOf<ScriptedDispatcher>(120), &closed);  // now the one looked up last
  closed.CloseDispatcher();
  EXPECT_EQ(FindDispatcher(120), nullptr);
  ScriptedDispatcher reopened;
  reopened.DeviceId = 120;
  EXPECT_EQ(FindDispatcherOf<ScriptedDispatcher>(120), &reopened);
  EXPECT_EQ(FindDispatcher(120), &reopened);
}

}  // namespace
