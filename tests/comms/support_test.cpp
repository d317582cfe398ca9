// String resources, error texts and the clock of the communications suite,
// on the tables compiled into this program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "comms/error_text.h"
#include "comms/str0.h"
#include "comms/string_resource.h"
#include "comms/timing.h"
#include "comms/unit.h"

using comms::EWoxStringResourceError;
using comms::TAdStringResource;

namespace {

class SuiteEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { comms::UnitStartup(); }
  void TearDown() override { comms::UnitShutdown(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SuiteEnvironment);

HINSTANCE Self() { return GetModuleHandleA(nullptr); }

comms::Str0Table OpenTable(const char* name, DWORD& size) {
  HRSRC found = FindResourceA(Self(), name, MAKEINTRESOURCEA(10));
  EXPECT_NE(found, nullptr) << name;
  size = SizeofResource(Self(), found);
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(Self(), found)));
  comms::Str0Table table;
  EXPECT_EQ(comms::Str0Table::Open(data, size, table), comms::Str0Status::Ok) << name;
  return table;
}

TEST(StringTables, ManagerTableHasTheKnownLayout) {
  DWORD size = 0;
  const comms::Str0Table t = OpenTable("ADSRMGR_STRINGS", size);
  EXPECT_EQ(size, 324u);
  ASSERT_EQ(t.Count(), 5u);
  uint32_t offset = 68;
  for (uint32_t i = 0; i < 5; ++i) {
    const comms::Str0Entry e = t.EntryAt(i);
    EXPECT_EQ(e.id, static_cast<int32_t>(i + 1));
    EXPECT_EQ(e.offset, offset) << e.id;
    offset += 2 * e.length;
  }
  EXPECT_EQ(offset, size);
}

TEST(StringTables, ErrorTableIsSortedAndPackedAndPlainAscii) {
  DWORD size = 0;
  const comms::Str0Table t = OpenTable("KELD_ERROR_STRINGS_ENGLISH", size);
  ASSERT_GT(t.Count(), 0u);
  uint32_t offset = 8 + 12 * t.Count();
  int empties = 0;
  for (uint32_t i = 0; i < t.Count(); ++i) {
    const comms::Str0Entry e = t.EntryAt(i);
    if (i > 0) {
      EXPECT_LT(t.EntryAt(i - 1).id, e.id);
    }
    EXPECT_EQ(e.offset, offset) << e.id;
    offset += 2 * e.length;
    for (char16_t c : t.Text(e)) EXPECT_TRUE(c >= 32 && c < 127) << e.id;
    if (e.length == 0) ++empties;
  }
  EXPECT_EQ(offset, size);
  EXPECT_EQ(empties, 3);
  EXPECT_EQ(t.EntryAt(0).id, 0);
  EXPECT_EQ(t.EntryAt(t.Count() - 1).id, 15742);
}

TEST(StringResource, LooksUpTexts) {
  TAdStringResource r(Self(), "SMALL_TABLE");
  const struct { int32_t id; const char* text; } cases[] = {{41, ""}, {42, "Hi"}, {43, ""}, {-42, ""}};
  for (const auto& c : cases) EXPECT_EQ(r.GetString(c.id), c.text) << c.id;
  r.RaiseOnMissing = true;
  try {
    r.GetString(7);
    FAIL() << "no error for a missing id";
  } catch (const EWoxStringResourceError& e) {
    EXPECT_STREQ(e.what(), "String not found: 7");
  }
}

TEST(StringResource, RefusesMissingAndDamagedResources) {
  const struct { const char* name; const char* message; } cases[] = {
      {"BAD_MAGIC", "Invalid WOString resource"},
      {"TRUNCATED_INDEX", "Invalid WOString resource"},
      {"TEXT_PAST_END", "Invalid WOString resource"},
      {"NO_SUCH_TABLE", "String resource not found: NO_SUCH_TABLE"},
  };
  for (const auto& c : cases) {
    try {
      TAdStringResource r(Self(), c.name);
      ADD_FAILURE() << c.name << " opened";
    } catch (const EWoxStringResourceError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
}

TEST(StringResource, EmptyNameStaysClosedAndLongNamesAreCut) {
  TAdStringResource closed(Self(), "");
  EXPECT_FALSE(closed.IsOpen());
  EXPECT_EQ(closed.GetString(1), "");
  const std::string name = "LONGNAME_" + std::string(246, 'N');  // 255 characters
  TAdStringResource cut(Self(), name + std::string(45, 'X'));
  EXPECT_TRUE(cut.IsOpen());
}

TEST(ErrorText, ReadsTheSuiteTable) {
  const struct { int code; const char* text; } cases[] = {
      {9002, "Error loading Winsock DLL"},
      {-9002, "Error loading Winsock DLL"},
      {0, "OK"},
      {2, "File not found"},
      {5003, "Bad trigger handle"},
      {10054, "Connection reset by peer"},
      {-10035, "Resource temporarily unavailable"},
      {15011, "Telnet"},
      {15120, "Sent WILL"},
      {15501, "Time      Type      SubType       Data      OtherData"},
      {15601, "DCTS "},
      {15700, "Binary"},
      {15724, "Terminal Type"},
      {15742, "Character Set"},
  };
  for (const auto& c : cases) EXPECT_EQ(comms::ErrorText(c.code), c.text) << c.code;
}

std::string SystemText(DWORD id) {
  char buffer[256] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, id, 0,
                                 buffer, 255, nullptr);
  return n ? std::string(buffer) : std::string();
}

TEST(ErrorText, FallsBackToTheSystemOnOneLine) {
  const std::string raw = SystemText(87);
  ASSERT_FALSE(raw.empty());
  const std::string text = comms::ErrorText(87);
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(text.find("  "), std::string::npos);
  if (raw.back() == '\n') {
    EXPECT_EQ(text.back(), ' ');
  }
  EXPECT_EQ(text, comms::ErrorText(-87));
  // An empty table text falls through to the system too.
  EXPECT_EQ(comms::ErrorText(4600), comms::CleanSystemText(SystemText(4600)));
  EXPECT_EQ(comms::ErrorText(30999), comms::CleanSystemText(SystemText(30999)));
}

TEST(Clock, CountsPerMillisecond) {
  const struct { uint64_t frequency; uint32_t perMs; } cases[] = {
      {1193180, 1193}, {3579545, 3580}, {1000500, 1000}, {1000501, 1001},
      {10000000, 10000}, {0, 0}, {uint64_t{1} << 32, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(comms::TicksPerMsOf(c.frequency), c.perMs) << c.frequency;
}

TEST(Clock, FollowsTheMultimediaClockWithoutACounter) {
  const uint32_t saved = comms::TicksPerMs;
  comms::TicksPerMs = 0;
  const DWORD before = timeGetTime();
  const uint32_t ms = comms::MillisecondClock();
  const DWORD after = timeGetTime();
  comms::TicksPerMs = saved;
  EXPECT_GE(ms - before, 0u);
  EXPECT_LE(ms - before, after - before);
}

TEST(Clock, TimersExpireAfterTheirLength) {
  const comms::TTickTimer t = comms::NewTickTimer(2);  // 110 ms
  EXPECT_FALSE(comms::TimerExpired(t));
  Sleep(40);
  EXPECT_FALSE(comms::TimerExpired(t));
  Sleep(200);
  EXPECT_TRUE(comms::TimerExpired(t));
}

TEST(Flags, SetAndClear) {
  uint32_t flags = 0x0F;
  comms::SetFlag(flags, 0x80);
  comms::ClearFlag(flags, 0x03);
  EXPECT_EQ(flags, 0x8Cu);
  char block[8];
  EXPECT_EQ(comms::AddOffset(block, 5), block + 5);
}

}  // namespace
