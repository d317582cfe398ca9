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

// Puts every test between one UnitStartup and one UnitShutdown, so the suite's started state, such
// as its error strings, holds throughout.
class SuiteEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { comms::UnitStartup(); }
  void TearDown() override { comms::UnitShutdown(); }
};
// Registered during static initialisation, before RUN_ALL_TESTS. Google Test takes ownership, and
// the pointer is kept only so that the call runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SuiteEnvironment);

// A null name gives the executable's own module, where the tables are compiled in.
HINSTANCE Self() { return GetModuleHandleA(nullptr); }

// Finds a resource of type 10 (RT_RCDATA) by name, returns its byte size through size and opens it
// as a Str0Table. Failures are recorded under the resource's name.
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
  // Five rows end the index at 8+12*5=68, leaving 256 bytes, or 128 characters, of text.
  EXPECT_EQ(size, 324u);
  ASSERT_EQ(t.Count(), 5u);
  uint32_t offset = 68;
  // Ids run from 1 to 5, and each text starts where the previous one ended, with the last ending
  // exactly at the resource size.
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

// Each area of the suite owns a range of ids and a known number of texts, so
// that no code of its own falls through to an unrelated system text; the rows
// quoted below are the suite's established wording.
TEST(StringTables, ErrorTableHoldsEveryGroupAndItsKnownRows) {
  DWORD size = 0;
  const comms::Str0Table t = OpenTable("KELD_ERROR_STRINGS_ENGLISH", size);
  // With 829 rows the index ends, and the first text starts, at 8+12*829=9956.
  EXPECT_EQ(t.Count(), 829u);
  EXPECT_EQ(t.EntryAt(0).offset, 9956u);
  // Each group is a closed id range, and texts is how many rows fall inside it. Some ranges are
  // full (1001 to 1009 holds 9), others sparse (0 to 162 holds 28), and the counts sum to 829.
  const struct { int32_t first, last; uint32_t texts; } groups[] = {
      {0, 162, 28},       {1001, 1009, 9},    {2001, 2012, 12},   {3001, 3010, 10},  {4001, 4843, 139},
      {5001, 5003, 3},    {5501, 5506, 6},    {6001, 6015, 15},   {7001, 7014, 14},  {8001, 8092, 40},
      {9001, 9007, 7},    {10004, 10101, 47}, {11001, 11004, 4},  {13501, 13980, 171},
      {15001, 15020, 20}, {15101, 15351, 251}, {15501, 15502, 2}, {15601, 15608, 8}, {15700, 15742, 43},
  };
  uint32_t grouped = 0;
  for (const auto& g : groups) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < t.Count(); ++i) n += t.EntryAt(i).id >= g.first && t.EntryAt(i).id <= g.last;
    EXPECT_EQ(n, g.texts) << g.first << " to " << g.last;
    grouped += n;
  }
  // The ranges do not overlap, so a sum equal to the count means no row lies outside them.
  EXPECT_EQ(grouped, t.Count()) << "ids outside every group";

  // A missing id yields a marker that no expected text matches, so an absent 4600 cannot pass for
  // its empty row.
  auto text = [&t](int32_t id) {
    comms::Str0Entry e;
    if (!t.Find(id, e)) return std::string("<missing>");
    const std::u16string w = t.Text(e);
    return std::string(w.begin(), w.end());
  };
  const struct { int32_t id; const char* text; } rows[] = {
      {0, "OK"}, {2, "File not found"}, {5, "File access denied"}, {101, "Disk is full"},
      {162, "General failure"},
      {1001, "Bad handle passed to com function"}, {1009, "Component not compatible with WinSock"},
      {2001, "ie_BadId - Specified comport doesn't exist"}, {3001, "No device layer specified"},
      {4001, "StartModem has not been called"}, {4002, "Modem is busy elsewhere"}, {4500, "OpenPort"},
      {4501, "PortOpened"}, {4600, ""}, {4630, ""}, {4660, ""},
      {5001, "No more trigger slots"}, {5002, "Data trigger too long"}, {5003, "Bad trigger handle"},
      {5501, "Start string is empty"}, {5506, "Packet too long"}, {6001, "Bad format in file list"},
      {7001, "Key string too long"}, {8001, "File is not an APF file"},
      {9002, "Error loading Winsock DLL"}, {9003, "Incorrect version of Winsock"},
      {9004, "Winsock not initialized - %s"}, {9005, "Specified port is not valid"},
      {9006, "Cannot change parameter while socket is connected"},
      {9007, "Cannot resolve destination address"},
      {10004, "Interrupted function call"}, {10101, "WSAEDISCON"}, {11001, "Host not found"},
      {13501, "Line is idle"},
      {15001, "No event"}, {15002, "Dispatch"}, {15003, "Trigger"}, {15004, "Error"}, {15005, "Thread"},
      {15011, "Telnet"}, {15020, "User"},
      {15101, "ReadCom"}, {15102, "WriteCom"}, {15105, "Avail"}, {15106, "Timer"}, {15107, "Data"},
      {15108, "Status"}, {15120, "Sent WILL"},
      {15501, "Time      Type      SubType       Data      OtherData"},
      {15601, "DCTS "}, {15602, "DDSR "}, {15603, "TERI "}, {15604, "DDCD "},
      {15605, "CTS "}, {15606, "DSR "}, {15607, "RI "}, {15608, "DCD "},
      {15700, "Binary"}, {15724, "Terminal Type"}, {15742, "Character Set"},
  };
  for (const auto& r : rows) EXPECT_EQ(text(r.id), r.text) << r.id;
  // Only the three known ids are empty; every other text says something.
  int empties = 0;
  for (uint32_t i = 0; i < t.Count(); ++i) empties += t.EntryAt(i).length == 0;
  EXPECT_EQ(empties, 3);
}

// SMALL_TABLE is expected to give Hi for 42 and an empty string for 41, 43 and -42. Once
// RaiseOnMissing is set, a missing id throws an error that names the id.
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
  // All damaged resources share one message, while an absent table is reported by its name.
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
  // An empty name opens nothing, and GetString then returns an empty string instead of throwing.
  TAdStringResource closed(Self(), "");
  EXPECT_FALSE(closed.IsOpen());
  EXPECT_EQ(closed.GetString(1), "");
  const std::string name = "LONGNAME_" + std::string(246, 'N');  // 255 characters
  // The name is 300 characters long. It is expected to open because only its first 255 characters
  // are used, and those match a compiled resource.
  TAdStringResource cut(Self(), name + std::string(45, 'X'));
  EXPECT_TRUE(cut.IsOpen());
}

TEST(ErrorText, ReadsTheSuiteTable) {
  // The sign of a code is ignored, so -9002 and -10035 read like their positive codes.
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
  // Language 0 lets the system choose the language, and inserts stay as raw placeholders. A return
  // of 0 means failure and gives an empty string.
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, id, 0,
                                 buffer, 255, nullptr);
  return n ? std::string(buffer) : std::string();
}

TEST(ErrorText, FallsBackToTheSystemOnOneLine) {
  // Codes without a table text come from the system, joined onto one line with no CR, LF or double
  // spaces. A trailing line break becomes one space.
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
  // 30999 lies outside every id range, so it also goes through CleanSystemText.
  EXPECT_EQ(comms::ErrorText(30999), comms::CleanSystemText(SystemText(30999)));
}

TEST(Clock, CountsPerMillisecond) {
  // The frequency is divided by 1000 and rounded to the nearest whole, with halves rounded down:
  // 3579545 gives 3580, 1000500 gives 1000 and 1000501 gives 1001. Both 0 and 2^32 give 0.
  const struct { uint64_t frequency; uint32_t perMs; } cases[] = {
      {1193180, 1193}, {3579545, 3580}, {1000500, 1000}, {1000501, 1001},
      {10000000, 10000}, {0, 0}, {uint64_t{1} << 32, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(comms::TicksPerMsOf(c.frequency), c.perMs) << c.frequency;
}

TEST(Clock, FollowsTheMultimediaClockWithoutACounter) {
  // TicksPerMs is shared. Zero makes MillisecondClock follow timeGetTime, and restoring the saved
  // value keeps later tests on their usual clock.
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
  // At 40 ms the timer must still be running, and by 240 ms it must have expired, which leaves
  // wide margins for Sleep's coarse timing.
  Sleep(40);
  EXPECT_FALSE(comms::TimerExpired(t));
  Sleep(200);
  EXPECT_TRUE(comms::TimerExpired(t));
}

TEST(Flags, SetAndClear) {
  uint32_t flags = 0x0F;
  comms::SetFlag(flags, 0x80);
  comms::ClearFlag(flags, 0x03);
  // Setting 0x80 in 0x0F gives 0x8F, and clearing 0x03 leaves 0x8C.
  EXPECT_EQ(flags, 0x8Cu);
  char block[8];
  EXPECT_EQ(comms::AddOffset(block, 5), block + 5);
}

}  // namespace
