// The TWAIN session driven through a scripted source manager: call
// sequences and states, capability negotiation, the report files, scan
// set-up, the event loop and native transfer.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scanner/tolk_twain.h"
#include "tests/scanner/dib_fixture.h"
#include "tests/scanner/fake_source_manager.h"
#include "tests/scanner/winini_key.h"
#include "win/files.h"
#include "win/message_window.h"

namespace tolk {
namespace {

using namespace twain;
using Names = std::vector<std::string>;

// Routes every manager call to FakeSourceManager::Entry, and so to the fake constructed most
// recently: the fixture's dsm unless a test makes its own.
SessionOptions Injected() {
  SessionOptions o;
  o.injectedEntry = &FakeSourceManager::Entry;
  return o;
}

// ScanTest reads defaults from the report, so the files are removed before and after each test.
// Otherwise one test's report would feed another's defaults.
void RemoveReportFiles() {
  DeleteFileA(win::WindowsFile(kReportFile).c_str());
  DeleteFileA(win::WindowsFile(kScannerListFile).c_str());
}

// Reads the whole file in 4 KB chunks. A missing file gives an empty string, so a comparison fails
// instead of stopping the test.
std::string ReadWindowsFile(const char* name) {
  std::string text;
  HANDLE f = CreateFileA(win::WindowsFile(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return text;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) text.append(buf, got);
  CloseHandle(f);
  return text;
}

std::string ReportValue(const char* section, const char* key) {
  char buf[128] = {};
  GetPrivateProfileStringA(section, key, "<none>", buf, sizeof buf, kReportFile);
  return buf;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveReportFiles();
    // Drains the thread queue, so a leftover fake event or WM_QUIT cannot reach this test's event
    // loop.
    MSG stale;  // nothing an earlier test left in the queue
    while (PeekMessageA(&stale, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void TearDown() override { RemoveReportFiles(); }
  // Constructed with the fixture, so it is the current fake for every session a test opens, unless
  // the test makes its own.
  FakeSourceManager dsm;
};

// --- session and states -------------------------------------------------------

TEST_F(SessionTest, LoadOpensManagerAndDefaultSourceAndUnloadClosesThem) {
  {
    // The inner scope destroys the session before the unload sequence is checked.
    TTolkTWAIN twain(Injected());
    twain.Startup(true);
    EXPECT_TRUE(twain.TwainAvailable());
    EXPECT_TRUE(twain.SourceOpened());
    EXPECT_EQ(twain.State(), kSourceOpen);
    EXPECT_EQ(dsm.Sequence(), (Names{"OPENDSM", "OPENDS"}));
    EXPECT_EQ(dsm.openedSource, "Fake Scanner");
    EXPECT_STREQ(twain.AppIdentity().ProductName, "TolkTWAIN");
    EXPECT_STREQ(twain.AppIdentity().Manufacturer, "Orvanell");
    EXPECT_STREQ(twain.AppIdentity().Version.Info, "TolkTWAIN V1.1");
    EXPECT_EQ(twain.AppIdentity().ProtocolMinor, 6);
    EXPECT_EQ(twain.AppIdentity().SupportedGroups, 3u);
    // Clearing here leaves only the calls the destructor makes.
    dsm.calls.clear();
  }
  EXPECT_EQ(dsm.Sequence(), (Names{"CLOSEDS", "CLOSEDSM"}));  // never enabled: no DISABLEDS
}

TEST_F(SessionTest, FailuresOfTheManagerStopTheSessionWhereTheyHappen) {
  struct Case {
    const char* what;
    const char* refused;
    int32_t state;
    bool opened;
    Names atLoad;
    Names atUnload;
  } cases[] = {
      {"manager refuses to open", "OPENDSM", kManagerLoaded, false, {"OPENDSM"}, {}},
      {"source refuses to open", "OPENDS", kManagerOpen, false, {"OPENDSM", "OPENDS"}, {"CLOSEDSM"}},
      {"closing fails: states still run down", "CLOSEDS", kSourceOpen, true, {"OPENDSM", "OPENDS"},
       {"CLOSEDS", "CLOSEDSM"}},
  };
  for (const Case& c : cases) {
    // Each case gets its own fake, which replaces dsm as the current one. Its destruction at the
    // end of the iteration leaves none current until the next one.
    FakeSourceManager local;
    // Refuses one named call. Every later step of the load or unload must still be attempted or
    // skipped as the case expects.
    local.forced[c.refused] = TWRC_FAILURE;
    TTolkTWAIN twain(Injected());
    twain.Startup(true);
    EXPECT_TRUE(twain.TwainAvailable()) << c.what;
    EXPECT_EQ(twain.State(), c.state) << c.what;
    EXPECT_EQ(twain.SourceOpened(), c.opened) << c.what;
    EXPECT_EQ(local.Sequence(), c.atLoad) << c.what;
    local.calls.clear();
    twain.Shutdown();
    EXPECT_EQ(local.Sequence(), c.atUnload) << c.what;
    EXPECT_EQ(twain.State(), kUnloaded) << c.what;
    twain.Shutdown();  // a second run finds nothing to do
    EXPECT_EQ(local.Sequence(), c.atUnload) << c.what;
  }
}

// The first two cases load a real library with no injected entry: a missing file, and an existing
// file that lacks DSM_Entry. The third injects the entry but names a host whose file matches the
// installer helper pattern. None of them may be served.
TEST_F(SessionTest, MissingManagerOrEntryOrTmpHostLeavesTwainUnavailable) {
  // The system folder provides version.dll, a library that surely exists but exports no DSM_Entry.
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, sizeof system);
  struct Case {
    const char* what;
    SessionOptions options;
  } cases[] = {
      {"no such file", {nullptr, "C:\\no\\such\\TWAIN_32.DLL", "", std::nullopt}},
      {"library without DSM_Entry", {nullptr, std::string(system) + "\\version.dll", "", std::nullopt}},
      {"installer helper host", {&FakeSourceManager::Entry, "", "C:\\Temp\\is-ABC.TmP", std::nullopt}},
  };
  for (const Case& c : cases) {
    TTolkTWAIN twain(c.options);
    twain.Startup(true);
    EXPECT_FALSE(twain.TwainAvailable()) << c.what;
    EXPECT_EQ(twain.State(), kUnloaded) << c.what;
  }
  // No case may reach the fake, not even the one with the entry injected.
  EXPECT_TRUE(dsm.calls.empty());
  // A host merely containing "tmp" elsewhere is served.
  TTolkTWAIN twain(SessionOptions{&FakeSourceManager::Entry, "", "C:\\tmp\\tmpcopier.exe", std::nullopt});
  twain.Startup(true);
  EXPECT_TRUE(twain.TwainAvailable());
}

TEST_F(SessionTest, TheRealManagerPathHasOneSeparator) {
  const std::string path = win::WindowsFile("TWAIN_32.DLL");
  EXPECT_EQ(path.find("\\\\"), std::string::npos) << path;
  // The 13 characters are the backslash plus "TWAIN_32.DLL".
  EXPECT_EQ(path.substr(path.size() - 13), "\\TWAIN_32.DLL");
}

// The data sources of the prefix (<Windows>\twain_32\*.ds), and which of
// them are loaded in this process now.
struct Sources {
  std::vector<std::string> all, loaded;
};
// Lists every *.ds file of the twain_32 folder, and the ones GetModuleHandleA finds loaded in this
// process. A missing folder gives two empty lists.
Sources DataSources() {
  Sources s;
  const std::string folder = win::WindowsFile("twain_32");
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*.ds").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return s;
  do {
    const std::string path = folder + "\\" + found.cFileName;
    s.all.push_back(path);
    if (GetModuleHandleA(path.c_str())) s.loaded.push_back(path);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return s;
}

// A session of the real source manager keeps the data sources loaded past
// its end only on Wine, whose own camera source leaks at every unload;
// elsewhere they come and go with the session. The session opens no source
// here: Wine's manager hands MSG_CLOSEDS addressed to the source on to it
// and keeps it loaded. The cases run in this order: a source once kept
// stays for the process's life.
TEST_F(SessionTest, DataSourcesOutliveTheSessionOnlyOnWine) {
  ASSERT_TRUE(RunningOnWine()) << "these tests run under Wine";
  ASSERT_FALSE(DataSources().all.empty()) << "the prefix holds no data source";
  // A source kept earlier in this process would make the first case fail, so none may be loaded
  // yet.
  ASSERT_TRUE(DataSources().loaded.empty()) << "a data source was kept by an earlier test of this process";
  struct Case {
    const char* what;
    std::optional<bool> keep;
    bool keptAfter;
  } cases[] = {
      {"elsewhere: the sources come and go with the session", false, false},
      {"on Wine, as detected: the sources stay", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionOptions options;
    // false forces unloading; nullopt lets the session decide, which on Wine means keeping the
    // sources.
    options.keepSourcesLoaded = c.keep;
    {
      TTolkTWAIN twain(options);
      twain.Startup(false);
      ASSERT_TRUE(twain.TwainAvailable());
    }
    const Sources after = DataSources();
    // After the session ends, either every source is still loaded or none is.
    EXPECT_EQ(after.loaded, c.keptAfter ? after.all : std::vector<std::string>{});
  }
}

// TWRC_CANCEL or TWRC_XFERDONE as the answer to a capability default read fails the read, yet
// moves the session to kTransferDone. The forced code answers before the fake looks for the
// capability, so the capability need not be defined.
TEST_F(SessionTest, ACancelOrDoneTransferCodeOnAnyMessagePutsTheSessionInState6) {
  for (TW_UINT16 rc : {TWRC_CANCEL, TWRC_XFERDONE}) {
    TTolkTWAIN twain(Injected());
    twain.Startup(true);
    dsm.forced["GETDEFAULT 1103"] = rc;
    float v;
    EXPECT_FALSE(twain.GetCapabilityDefault(ICAP_CONTRAST, v));
    dsm.forced.clear();
    EXPECT_EQ(twain.State(), kTransferDone);
  }
}

// The parent passed to OPENDSM must be a live window and the same one the session reports. With no
// foreground window, the session uses its own window, which Shutdown destroys.
TEST_F(SessionTest, TheParentWindowIsNeverNullWithoutAForegroundWindow) {
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  ASSERT_NE(dsm.openParent, nullptr);
  EXPECT_TRUE(IsWindow(dsm.openParent));
  EXPECT_EQ(twain.Window(), dsm.openParent);
  twain.Shutdown();
  if (!GetForegroundWindow()) {
    EXPECT_FALSE(IsWindow(dsm.openParent));  // our own window went with the session
  }
}

TEST_F(SessionTest, ForceUIShowsTheSourcesDialogOnlyForExactlyYes) {
  struct Case {
    const char* value;
    uint16_t showUI;
  } cases[] = {{"Yes", 1}, {"yes", 0}, {"YES", 0}, {"No", 0}, {"", 0}, {"Yesterday", 1}};  // 3 characters read
  for (const Case& c : cases) {
    WinIniKey key("ForceUI", c.value);
    FakeSourceManager local;
    // Nothing is posted on enable, so the session stays enabled while the UI settings are checked.
    local.onEnable = FakeSourceManager::OnEnable::Nothing;
    TTolkTWAIN twain(Injected());
    twain.Startup(true);
    ASSERT_TRUE(twain.EnableSource());
    EXPECT_EQ(local.enabledWith.ShowUI, c.showUI) << c.value;
    EXPECT_EQ(local.enabledWith.ModalUI, 0) << c.value;
    EXPECT_EQ(local.enabledWith.hParent, twain.Window());
    EXPECT_EQ(twain.State(), kSourceEnabled);
    twain.DisableSource();
    EXPECT_EQ(twain.State(), kSourceOpen);
  }
}

TEST_F(SessionTest, EnableRefusedKeepsState3) {
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  dsm.forced["ENABLEDS"] = TWRC_FAILURE;
  // The refused enable must leave the session where it was, with no state change.
  EXPECT_FALSE(twain.EnableSource());
  EXPECT_EQ(twain.State(), kSourceOpen);
}

// --- choosing a source -----------------------------------------------------------------

TEST_F(SessionTest, SourceByDialogChosenOrCancelled) {
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  dsm.sources = {"Fake Scanner", "Other Scanner"};
  dsm.userChoice = "Other Scanner";
  // The source is closed before the dialog. Reinitialise then opens the chosen source through a
  // fresh manager session.
  twain.DisableAndCloseSource();
  EXPECT_TRUE(twain.ChooseSourceByDialog());
  twain.Reinitialise();
  EXPECT_EQ(dsm.openedSource, "Other Scanner");
  EXPECT_EQ(twain.State(), kSourceOpen);

  dsm.userChoice.clear();  // cancel
  twain.DisableAndCloseSource();
  EXPECT_FALSE(twain.ChooseSourceByDialog());
  EXPECT_FALSE(twain.SourceChosen());
  // A cancelled dialog answers TWRC_CANCEL, which puts the session in state 6 with no source
  // chosen.
  EXPECT_EQ(twain.State(), kTransferDone);
  // Clearing here leaves only the re-initialisation calls.
  dsm.calls.clear();
  twain.Reinitialise();
  EXPECT_EQ(dsm.openedSource, "Fake Scanner");
  EXPECT_EQ(twain.State(), kSourceOpen);
  // The cancel left state 6, which the re-initialisation runs down in order.
  EXPECT_EQ(dsm.Sequence(), (Names{"DISABLEDS", "CLOSEDS", "CLOSEDSM", "OPENDSM", "OPENDS"}));
}

// List entries are 1-based positions in the manager's order, with CRLF line ends.
TEST_F(SessionTest, SourceByNumberFromTheScannerList) {
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  dsm.sources = {"Alpha", "Beta", "Gamma"};
  dsm.defaultSource = "Alpha";
  twain.WriteScannerList();
  EXPECT_EQ(ReadWindowsFile(kScannerListFile), "[Scanners Available]\r\n1=Alpha\r\n2=Beta\r\n3=Gamma\r\n");

  // Number 2 is Beta; choosing it opens nothing but sets the chosen identity.
  EXPECT_TRUE(twain.ChooseSourceByNumber(2));
  EXPECT_TRUE(twain.SourceChosen());
  EXPECT_STREQ(twain.SourceIdentity().ProductName, "Beta");

  EXPECT_FALSE(twain.ChooseSourceByNumber(4));  // not in the list: the choice stands
  EXPECT_TRUE(twain.SourceChosen());
  // A far-out number fails the same way as 4.
  EXPECT_FALSE(twain.ChooseSourceByNumber(100));

  dsm.sources = {"Alpha", "Gamma"};  // listed before, gone now
  // The written list still names Beta as 2, but Beta is no longer enumerated. The choice fails
  // and, unlike an unlisted number, clears the earlier choice.
  EXPECT_FALSE(twain.ChooseSourceByNumber(2));
  EXPECT_FALSE(twain.SourceChosen());
}

// The 120 names are added after "Fake Scanner", so entry 99 is S98 and nothing is written past 99.
TEST_F(SessionTest, ScannerListStopsAt99Sources) {
  for (int i = 1; i <= 120; ++i) dsm.sources.push_back("S" + std::to_string(i));
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  twain.WriteScannerList();
  char buf[40];
  GetPrivateProfileStringA(kScannersSection, "99", "", buf, sizeof buf, kScannerListFile);
  EXPECT_STREQ(buf, "S98");
  GetPrivateProfileStringA(kScannersSection, "100", "none", buf, sizeof buf, kScannerListFile);
  EXPECT_STREQ(buf, "none");
}

TEST_F(SessionTest, CurrentSourceNameKeepsTheIdentityOfAnOpenSource) {
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  // The open source's Id is 10 plus its index in the fake's list.
  const TW_UINT32 id = twain.SourceIdentity().Id;
  dsm.calls.clear();
  EXPECT_EQ(twain.CurrentSourceName(), "Fake Scanner");
  // An open source is named from the identity held, with no call to the manager.
  EXPECT_TRUE(dsm.calls.empty());
  EXPECT_EQ(twain.SourceIdentity().Id, id);
  // Nothing open: the manager names its default without opening it.
  twain.DisableAndCloseSource();
  dsm.defaultSource = "Fake Scanner";
  EXPECT_EQ(twain.CurrentSourceName(), "Fake Scanner");
  // The manager's GETDEFAULT names the source; no OPENDS may be sent.
  EXPECT_EQ(dsm.Count("OPENDS"), 0u);
}

// --- capabilities --------------------------------------------------------------------------

TEST_F(SessionTest, SetKeepsTheSourcesItemTypeAndSendsNothingItCannotWrite) {
  dsm.AddOneValue(ICAP_CONTRAST, TWTY_INT16, 0);
  dsm.AddOneValue(ICAP_BRIGHTNESS, TWTY_FIX32, 0);
  dsm.AddOneValue(ICAP_BITDEPTH, TWTY_STR32, 0);
  // operator[] first creates an entry with the default one-value container, then the current read
  // is made to fail.
  dsm.caps[ICAP_UNITS].current.reset();  // a read that fails
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  // Each set sends its value in the item type the source answered: INT16 -12 and FIX32 -1. A STR32
  // capability, a failed read and an unknown capability send nothing, so exactly two sets reach
  // the fake.
  EXPECT_TRUE(twain.SetCapability(ICAP_CONTRAST, -12.0f));
  EXPECT_TRUE(twain.SetCapability(ICAP_BRIGHTNESS, -1.0f));
  EXPECT_FALSE(twain.SetCapability(ICAP_BITDEPTH, 8));
  EXPECT_FALSE(twain.SetCapability(ICAP_UNITS, 0));
  EXPECT_FALSE(twain.SetCapability(ICAP_XRESOLUTION, 300));  // unknown to the source
  const std::vector<FakeCall> sets = dsm.Sets();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].itemType, TWTY_INT16);
  // The INT16 value is held in the low 16 bits, read here as signed.
  EXPECT_EQ(static_cast<int16_t>(sets[0].item & 0xFFFF), -12);
  EXPECT_EQ(sets[1].itemType, TWTY_FIX32);
  EXPECT_EQ(sets[1].item, 0x0000FFFFu);  // whole -1, fraction 0

  float v = 42;
  // Reads back -12 because the fake stores every accepted one-value set as the current value.
  EXPECT_TRUE(twain.GetCapabilityCurrent(ICAP_CONTRAST, v));
  EXPECT_FLOAT_EQ(v, -12);
  v = 42;
  EXPECT_FALSE(twain.GetCapabilityCurrent(ICAP_BITDEPTH, v));  // nothing readable is no zero
  EXPECT_FLOAT_EQ(v, 42);
}

// --- the report ------------------------------------------------------------------------------

TEST_F(SessionTest, ReportOfAFakeSourceHoldsEverySectionInOrder) {
  // The cast stores the two's complement, so the INT32 range reads back as minimum -1000.
  dsm.AddRange(ICAP_BRIGHTNESS, TWTY_INT32, static_cast<uint32_t>(-1000), 1000, 1, 0);
  dsm.AddOneValue(ICAP_CONTRAST, TWTY_INT16, 0);
  dsm.AddRange(ICAP_XRESOLUTION, TWTY_UINT16, 0, 255, 1, 255);
  dsm.AddOneValue(ICAP_PHYSICALWIDTH, TWTY_FIX32, 0x80000008);  // 8.5
  dsm.AddOneValue(CAP_FEEDERENABLED, TWTY_BOOL, 0, 1);
  dsm.caps[CAP_FEEDERENABLED].setKeepsCurrent = true;  // reads back 0, default 1
  dsm.AddOneValue(ICAP_AUTOBRIGHT, TWTY_BOOL, 0);
  dsm.AddOneValue(ICAP_PIXELFLAVORCODES, TWTY_UINT16, 0);
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  twain.WriteReport();
  // Capabilities the fake lacks, such as ICAP_YRESOLUTION, still get sections with the values
  // shown. ICAP_PIXELFLAVORCODES is defined yet missing from Supported Caps. The feeder is
  // reported TRUE although its current value reads 0.
  const std::string report = ReadWindowsFile(kReportFile);
  EXPECT_EQ(report,
            "[Default Scanner]\r\n"
            "Product Name=Fake Scanner\r\nFamily=Fakes\r\nManufacturer=Fake Devices\r\n"
            "Driver Version=2.1\r\nDriver Info=Fake 2.1\r\nTWAIN Version=1.9\r\n"
            "[Supported Caps]\r\n"
            "ICAP_BRIGHTNESS=1101\r\nICAP_CONTRAST=1103\r\nICAP_XRESOLUTION=1118\r\n"
            "ICAP_AUTOBRIGHT=1100\r\nICAP_PHYSICALWIDTH=1111\r\nCAP_FEEDERENABLED=1002\r\n"
            "[ICAP_BRIGHTNESS]\r\nMinValue=-1000\r\nMaxValue=1000\r\nStepValue=1\r\nDefaultValue=0\r\n"
            "[ICAP_CONTRAST]\r\nSubstitutedValues=True\r\nMinValue=-100\r\nMaxValue=100\r\nStepValue=1\r\n"
            "DefaultValue=0\r\n"
            "[ICAP_XRESOLUTION]\r\nMinValue=0\r\nMaxValue=255\r\nStepValue=1\r\nDefaultValue=127\r\n"
            "[ICAP_YRESOLUTION]\r\nMinValue=-100\r\nMaxValue=100\r\nStepValue=1\r\nDefaultValue=0\r\n"
            "[ICAP_UNITS]\r\nINCHES=Yes\r\nCENTIMETERS=Yes\r\nPICAS=Yes\r\nPOINTS=Yes\r\n"
            "[ICAP_PIXELTYPE]\r\nBLACK AND WHITE=Yes\r\nGRAYSCALE=Yes\r\nRGB COLOUR=Yes\r\nPALETTE=Yes\r\n"
            "[ICAP_BITDEPTH]\r\n0=-100\r\n1=100\r\n2=0\r\n3=1\r\n"
            "[ICAP_PIXELFLAVOR]\r\nTWPF_CHOCOLATE=Yes\r\nTWPF_VANILLA=Yes\r\n"
            "[MISC]\r\nICAP_AUTOBRIGHT=TRUE\r\nICAP_PHYSICALWIDTH=8.50\r\nICAP_PHYSICALHEIGHT=-100.00\r\n"
            "CAP_FEEDERENABLED=TRUE\r\n");
  // The probes leave feeder and automatic brightness off.
  const std::vector<FakeCall> sets = dsm.Sets();
  // The probes send at least four sets; the last sets CAP_FEEDERENABLED, id 1002, to item 0.
  ASSERT_GE(sets.size(), 4u);
  EXPECT_EQ(sets.back().name, "SET 1002");
  EXPECT_EQ(sets.back().item, 0u);
}

// With OPENDS refused the identity stays empty: the name is empty, the version is 0.0 and defaults
// are written as 0. Supported Caps has no entry for ICAP_CONTRAST.
TEST_F(SessionTest, ReportWithoutASourceStillNamesWhatTheIdentityHolds) {
  dsm.forced["OPENDS"] = TWRC_FAILURE;
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  twain.WriteReport();
  EXPECT_EQ(ReportValue(kDefaultScannerSection, "Product Name"), "");
  EXPECT_EQ(ReportValue(kDefaultScannerSection, "Driver Version"), "0.0");
  EXPECT_EQ(ReportValue("ICAP_CONTRAST", "DefaultValue"), "0");
  EXPECT_EQ(ReportValue(kSupportedCapsSection, "ICAP_CONTRAST"), "<none>");
}

// --- scanning ---------------------------------------------------------------------------------

std::vector<uint32_t> g_pages;
// Receives each page as a 32-bit handle, 0 for a page that could not be used. Teardown deletes the
// collected bitmaps.
void __stdcall CollectPage(uint32_t bitmap) { g_pages.push_back(bitmap); }

// A moveable block holding the fixture's bytes. The session must free it, as ExpectDibsFreed
// checks.
HGLOBAL DibBlock(const DibShape& shape) {
  const std::vector<uint8_t> bytes = MakeDib(shape);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

// A 2 x 1.5 frame at resolution 50 gives an expected page of 100 x 75, which becomes 76 as the
// set-up test checks. useFeeder 0 means a single sheet.
TTolkTWAIN::ScanSettings Settings(int32_t useFeeder = 0) {
  TTolkTWAIN::ScanSettings s;
  s.contrast = 10;
  s.brightness = 20;
  s.bitDepth = 8;
  s.pixelType = 1;
  s.flavorMode = 1;
  s.resolution = 50;
  s.units = 0;
  s.useFeeder = useFeeder;
  s.frameLeft = 0;
  s.frameTop = 0;
  s.frameRight = 2;
  s.frameBottom = 1.5f;
  return s;
}

class ScanTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    g_pages.clear();
    // Every capability the scan set-up sets is defined as a one value, so each of those sets is
    // accepted.
    for (uint16_t cap : {CAP_FEEDERENABLED, ICAP_AUTOBRIGHT, ICAP_PIXELFLAVOR})
      dsm.AddOneValue(cap, TWTY_BOOL, 0);
    for (uint16_t cap : {ICAP_BRIGHTNESS, ICAP_CONTRAST, ICAP_XRESOLUTION, ICAP_YRESOLUTION})
      dsm.AddOneValue(cap, TWTY_FIX32, 0);
    for (uint16_t cap : {ICAP_BITDEPTH, ICAP_PIXELTYPE, ICAP_UNITS}) dsm.AddOneValue(cap, TWTY_UINT16, 0);
    // Every done transfer hands out a fresh 20 x 10 8-bit page.
    dsm.makePage = [](int) { return DibBlock({40, 20, 10, 8}); };
  }
  void TearDown() override {
    // Pages left by a case that ended at a failed assertion are deleted here.
    for (uint32_t h : g_pages)
      if (h) DeleteObject(reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(h)));
    SessionTest::TearDown();
  }
  // Handed-out DIBs must all have been freed by the library.
  void ExpectDibsFreed() {
    for (HGLOBAL h : dsm.handedOut)
      if (h) {
        // GlobalFlags answers GMEM_INVALID_HANDLE for a block already freed. Null pages are
        // skipped.
        EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
      }
  }
};

TEST_F(ScanTest, SetUpSetsEveryCapabilityInOrderWithTheFrameAndExpectedSize) {
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  dsm.calls.clear();
  twain.PrepareScan(Settings());
  Names sets;
  for (const FakeCall& c : dsm.Sets()) sets.push_back(c.name);
  // The ten sets must come in this fixed order.
  EXPECT_EQ(sets, (Names{"SET 1002", "SET 1", "SET 1101", "SET 1103", "SET 112b", "SET 101", "SET 111f",
                         "SET 1118", "SET 1119", "SET 102"}));
  EXPECT_EQ(dsm.Sequence().back(), "LAYOUT");  // the frame last; the glass size is not asked
  EXPECT_EQ(dsm.Count("LAYOUT"), 1u);
  const std::vector<FakeCall> s = dsm.Sets();
  EXPECT_EQ(s[1].itemType, TWTY_INT16);  // transfer count 1, no read before it
  EXPECT_EQ(s[1].item, 1u);
  // Contrast 10 is sent as the FIX32 item that Fix32ToItem packs.
  EXPECT_EQ(s[3].item, twain::Fix32ToItem(FloatToFix32(10)));
  EXPECT_EQ(dsm.layout.Frame.Right.Whole, 2);
  // Bottom 1.5 has fraction 0x8000, half of 65536.
  EXPECT_EQ(dsm.layout.Frame.Bottom.Frac, 0x8000);
  // All bits set in the document number.
  EXPECT_EQ(dsm.layout.DocumentNumber, 0xFFFFFFFFu);
  EXPECT_EQ(twain.ExpectedWidth(), 100);
  EXPECT_EQ(twain.ExpectedHeight(), 76);  // 75 raised to even
  EXPECT_FALSE(twain.Feeder());
}

TEST_F(ScanTest, DefaultsFromTheReportAutoBrightnessFlavourAndFeeder) {
  WritePrivateProfileStringA("ICAP_CONTRAST", "DefaultValue", "-12", kReportFile);
  // The leading space, the plus sign and the trailing letter must still read as 33.
  WritePrivateProfileStringA("ICAP_BRIGHTNESS", "DefaultValue", " +33x", kReportFile);
  struct Case {
    const char* what;
    int32_t contrast, autoBright, brightness, flavor, feeder;
    Names sets;
    float contrastSet;
  } cases[] = {
      {"report defaults", 9999, 0, 10000, 5, 0,
       {"SET 1002", "SET 1", "SET 1101", "SET 1103", "SET 112b", "SET 101", "SET 1118", "SET 1119", "SET 102"},
       -12},
      {"auto brightness, flavour read and set again", 3, 1, 40, 0, 1,
       {"SET 1002", "SET 1", "SET 1100", "SET 1103", "SET 112b", "SET 101", "SET 111f", "SET 1118", "SET 1119",
        "SET 102"},
       3},
      {"flavour vanilla", 3, 0, 4, 2, 0,
       {"SET 1002", "SET 1", "SET 1101", "SET 1103", "SET 112b", "SET 101", "SET 111f", "SET 1118", "SET 1119",
        "SET 102"},
       3},
      {"flavour -1 untouched", 3, 0, 4, -1, 0,
       {"SET 1002", "SET 1", "SET 1101", "SET 1103", "SET 112b", "SET 101", "SET 1118", "SET 1119", "SET 102"},
       3},
  };
  for (const Case& c : cases) {
    FakeSourceManager& d = dsm;
    TTolkTWAIN twain(Injected());
    twain.Startup(true);
    d.calls.clear();
    TTolkTWAIN::ScanSettings s = Settings(c.feeder);
    s.contrast = c.contrast;
    s.autoBright = c.autoBright;
    s.brightness = c.brightness;
    s.flavorMode = c.flavor;
    twain.PrepareScan(s);
    Names sets;
    for (const FakeCall& x : d.Sets()) sets.push_back(x.name);
    EXPECT_EQ(sets, c.sets) << c.what;
    const std::vector<FakeCall> all = d.Sets();
    // The fourth set is contrast in every case.
    EXPECT_EQ(all[3].item, twain::Fix32ToItem(FloatToFix32(c.contrastSet))) << c.what;
    if (std::string(c.what) == "report defaults") {
      EXPECT_EQ(all[2].item, twain::Fix32ToItem(FloatToFix32(33))) << c.what;
    }
    if (c.feeder) {
      // The feeder is set to 1 and the transfer count to -1.
      EXPECT_EQ(all[0].item, 1u) << c.what;
      EXPECT_EQ(static_cast<int16_t>(all[1].item & 0xFFFF), -1) << c.what;
      EXPECT_TRUE(twain.Feeder());
    }
  }
}

TEST_F(ScanTest, ContrastFromAMissingReportIsZero) {
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  TTolkTWAIN::ScanSettings s = Settings();
  s.contrast = 9999;
  twain.PrepareScan(s);
  // Without a report file, contrast 9999 falls back to item 0.
  EXPECT_EQ(dsm.Sets()[3].item, 0u);
}

TEST_F(ScanTest, InvertFollowsTheKeyOfThePixelType) {
  WinIniKey grey("InvertGRAY", "Yes");
  WinIniKey colour("InvertCOLOUR", "yes");
  struct Case {
    int32_t pixelType;
    bool invert;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}};
  for (const Case& c : cases) {
    TTolkTWAIN twain(Injected());
    twain.Startup(true);
    TTolkTWAIN::ScanSettings s = Settings();
    s.pixelType = c.pixelType;
    twain.PrepareScan(s);
    EXPECT_EQ(twain.Invert(), c.invert) << c.pixelType;
  }
}

// The expected page is the frame's size, also where the frame is larger
// than the glass (the page is then padded), up to the safety cap.
TEST_F(ScanTest, ExpectedSizeIsTheFrameEvenPastTheGlass) {
  // The glass sizes are defined yet do not limit the expected size.
  dsm.AddOneValue(ICAP_PHYSICALWIDTH, TWTY_FIX32, 0x80000008);    // 8.5 in
  dsm.AddOneValue(ICAP_PHYSICALHEIGHT, TWTY_FIX32, 0xB333000B);   // 11.7 in
  struct Case {
    const char* what;
    float right, bottom;
    int32_t resolution;
    int32_t width, height;
  } cases[] = {
      {"legal on an A4-long glass", 8.5f, 14.0f, 300, 2550, 4200},
      {"frame from millimetres: 356 mm / 25.34", 8.5f, 14.0489f, 300, 2550, 4214},
      {"wider than any page: the safety cap", 1000.0f, 1.5f, 50, 20000, 76},
      {"empty or reversed frame", 0.0f, -3.0f, 50, 0, 0},
  };
  for (const Case& c : cases) {
    TTolkTWAIN twain(Injected());
    twain.Startup(true);
    TTolkTWAIN::ScanSettings s = Settings();
    s.frameRight = c.right;
    s.frameBottom = c.bottom;
    s.resolution = c.resolution;
    twain.PrepareScan(s);
    EXPECT_EQ(twain.ExpectedWidth(), c.width) << c.what;
    EXPECT_EQ(twain.ExpectedHeight(), c.height) << c.what;
  }
}

struct ScanCase {
  const char* what;
  int32_t feeder;
  FakeSourceManager::OnEnable onEnable;
  std::vector<TW_UINT16> results;
  std::vector<TW_UINT16> pending;
  size_t pages;
  ScanOutcome outcome;
  Names tail;  // the calls from ENABLEDS on
};

TEST_F(ScanTest, EventLoopAndTransfersEndWithTheSourceDisabled) {
  const TW_UINT16 unknown = 0xFFFF;
  // Without the feeder one page is taken and the rest reset. With the feeder, transfers go on
  // while ENDXFER reports more. A failure resets and outranks a cancel. A close request disables
  // the source without any transfer.
  const ScanCase cases[] = {
      {"one page of three without the feeder: the rest is reset", 0, FakeSourceManager::OnEnable::XferReady,
       {}, {2}, 1, kScanEnded, {"ENABLEDS", "NATIVEXFER", "ENDXFER", "RESET", "DISABLEDS"}},
      {"feeder with unknown counts", 1, FakeSourceManager::OnEnable::XferReady, {}, {unknown, unknown, 0}, 3,
       kScanEnded,
       {"ENABLEDS", "NATIVEXFER", "ENDXFER", "NATIVEXFER", "ENDXFER", "NATIVEXFER", "ENDXFER", "DISABLEDS"}},
      {"failed transfer: no page, pending pages reset", 1, FakeSourceManager::OnEnable::XferReady,
       {TWRC_FAILURE}, {}, 0, kScanTransferFailed, {"ENABLEDS", "NATIVEXFER", "RESET", "DISABLEDS"}},
      {"failed transfer after a good page: the page stays, the rest is reset", 1,
       FakeSourceManager::OnEnable::XferReady, {TWRC_XFERDONE, TWRC_FAILURE}, {2}, 1, kScanTransferFailed,
       {"ENABLEDS", "NATIVEXFER", "ENDXFER", "NATIVEXFER", "RESET", "DISABLEDS"}},
      {"cancelled transfer with the feeder goes on", 1, FakeSourceManager::OnEnable::XferReady,
       {TWRC_CANCEL}, {1, 0}, 1, kScanCancelled,
       {"ENABLEDS", "NATIVEXFER", "ENDXFER", "NATIVEXFER", "ENDXFER", "DISABLEDS"}},
      {"a failure outranks an earlier cancel", 1, FakeSourceManager::OnEnable::XferReady,
       {TWRC_CANCEL, TWRC_FAILURE}, {1}, 0, kScanTransferFailed,
       {"ENABLEDS", "NATIVEXFER", "ENDXFER", "NATIVEXFER", "RESET", "DISABLEDS"}},
      {"source asks to close", 0, FakeSourceManager::OnEnable::CloseRequest, {}, {}, 0, kScanCancelled,
       {"ENABLEDS", "DISABLEDS"}},
  };
  for (const ScanCase& c : cases) {
    FakeSourceManager& d = dsm;
    d.calls.clear();
    // dsm outlives the cases, so its counter, logs and pages are reset for each one.
    d.transfers = 0;
    d.handedOut.clear();
    d.onEnable = c.onEnable;
    d.transferResults = c.results;
    d.pendingAfter = c.pending;
    g_pages.clear();
    TTolkTWAIN twain(Injected());
    twain.Startup(true);
    const ScanOutcome outcome = twain.Scan(1, Settings(c.feeder), &CollectPage);
    EXPECT_EQ(g_pages.size(), c.pages) << c.what;
    EXPECT_EQ(outcome, c.outcome) << c.what;
    for (uint32_t h : g_pages) EXPECT_NE(h, 0u) << c.what;
    Names seq = d.Sequence();
    // Calls before ENABLEDS belong to the set-up and are left out.
    const auto from = std::find(seq.begin(), seq.end(), "ENABLEDS");
    EXPECT_EQ(Names(from, seq.end()), c.tail) << c.what;
    EXPECT_EQ(twain.State(), kSourceOpen) << c.what;
    // Every handed-out DIB must be freed, whatever the outcome.
    ExpectDibsFreed();
    for (uint32_t h : g_pages) DeleteObject(reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(h)));
    g_pages.clear();
  }
}

TEST_F(ScanTest, RefusedEnableReturnsAtOnceWithoutPages) {
  dsm.forced["ENABLEDS"] = TWRC_FAILURE;
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  const ScanOutcome outcome = twain.Scan(1, Settings(), &CollectPage);
  EXPECT_TRUE(g_pages.empty());
  EXPECT_EQ(dsm.Count("DISABLEDS"), 0u);
  EXPECT_EQ(twain.State(), kSourceOpen);
  EXPECT_EQ(outcome, kScanNotStarted);
}

// TWRC_CHECKSTATUS to the enable: a source that cannot hide its dialog is
// enabled all the same; the scan waits for its page and disables it.
TEST_F(ScanTest, AnEnableAnsweredWithCheckStatusIsAnEnabledSource) {
  // The forced code skips the fake's enable handling, so the test posts MSG_XFERREADY itself.
  dsm.forced["ENABLEDS"] = TWRC_CHECKSTATUS;
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  PostThreadMessageA(GetCurrentThreadId(), dsm.eventMessage, MSG_XFERREADY, 0);
  const ScanOutcome outcome = twain.Scan(1, Settings(), &CollectPage);
  EXPECT_EQ(g_pages.size(), 1u);
  EXPECT_EQ(dsm.Count("DISABLEDS"), 1u);
  EXPECT_EQ(twain.State(), kSourceOpen);
  EXPECT_EQ(outcome, kScanEnded);
}

TEST_F(ScanTest, AScanWithoutAnOpenSourceSaysSo) {
  // With no source open, no ENABLEDS may be sent.
  dsm.forced["OPENDS"] = TWRC_FAILURE;
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  const ScanOutcome outcome = twain.Scan(1, Settings(), &CollectPage);
  EXPECT_TRUE(g_pages.empty());
  EXPECT_EQ(dsm.Count("ENABLEDS"), 0u);
  EXPECT_EQ(outcome, kScanNoSource);
}

TEST_F(ScanTest, QuitDuringAScanEndsItAndIsPostedAgain) {
  // The fake's enable posts WM_QUIT with code 7. The scan must stop, disable the source and post
  // the quit again.
  dsm.onEnable = FakeSourceManager::OnEnable::Quit;
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  const ScanOutcome outcome = twain.Scan(1, Settings(), &CollectPage);
  EXPECT_TRUE(g_pages.empty());
  EXPECT_EQ(dsm.Count("DISABLEDS"), 1u);
  EXPECT_EQ(twain.State(), kSourceOpen);
  EXPECT_EQ(outcome, kScanStopped);
  MSG msg;
  // Only WM_QUIT is looked for, so other messages do not matter here.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

// The host's messages are queued before the event, and the fake answers TWRC_NOTDSEVENT for them.
// The scan loop must dispatch both before it meets the page.
TEST_F(ScanTest, TheHostsOwnMessagesAreDispatchedDuringTheScan) {
  int handled = 0;
  win::MessageWindow host(
      L"ScanTestHost",
      [&handled](HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_APP + 5) ++handled;
        return DefWindowProcW(w, m, wp, lp);
      },
      win::MessageWindowOptions::Hidden(WS_POPUP));
  ASSERT_TRUE(host);
  // Two messages of the host queued before the source announces its page.
  PostMessageA(host.Handle(), WM_APP + 5, 0, 0);
  PostMessageA(host.Handle(), WM_APP + 5, 0, 0);
  // The only event is the one posted after the host's messages.
  dsm.onEnable = FakeSourceManager::OnEnable::Nothing;
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  PostThreadMessageA(GetCurrentThreadId(), dsm.eventMessage, MSG_XFERREADY, 0);
  twain.Scan(1, Settings(), &CollectPage);
  EXPECT_EQ(handled, 2);
  EXPECT_EQ(g_pages.size(), 1u);
}

// A page the library cannot use ends the batch like a failed transfer: no
// later sheet is pulled (the host would hold the pages around a gap), the
// pages still pending are reset.
TEST_F(ScanTest, AnUnusablePageIsFreedNeverReadPastAndEndsTheBatch) {
  const std::function<HGLOBAL()> rowsPastTheBlock = [] {
    std::vector<uint8_t> b = MakeDib({40, 20, 10, 8});
    Put32(b, 8, 20);  // twice the rows the block holds
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, b.size());
    std::memcpy(GlobalLock(h), b.data(), b.size());
    GlobalUnlock(h);
    return h;
  };
  const std::function<HGLOBAL()> discarded = [] {
    // A discarded block keeps its handle but loses its memory, so a lock on it fails.
    return GlobalDiscard(GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 64));
  };
  struct Case {
    const char* what;
    std::function<HGLOBAL()> bad;
    int32_t feeder;
    int badTransfer;                 // counted from 0
    std::vector<TW_UINT16> pending;  // after each transfer
    std::vector<bool> pages;         // each callback: a bitmap (true) or 0
    // Rows past the block still call back with 0, while a discarded block calls back not at all.
    // With the feeder and counts 3, 2, 1, 0, a bad second page stops further NATIVEXFER calls and
    // resets the rest.
    Names tail;
  } cases[] = {
      {"rows past the block: a 0 handle", rowsPastTheBlock, 0, 0, {}, {false},
       {"ENABLEDS", "NATIVEXFER", "ENDXFER", "DISABLEDS"}},
      {"a discarded block: no page", discarded, 0, 0, {}, {},
       {"ENABLEDS", "NATIVEXFER", "ENDXFER", "DISABLEDS"}},
      {"feeder, second page with rows past the block: no third sheet", rowsPastTheBlock, 1, 1, {3, 2, 1, 0},
       {true, false}, {"ENABLEDS", "NATIVEXFER", "ENDXFER", "NATIVEXFER", "ENDXFER", "RESET", "DISABLEDS"}},
      {"feeder, second page cannot be locked: no third sheet", discarded, 1, 1, {3, 2, 1, 0}, {true},
       {"ENABLEDS", "NATIVEXFER", "ENDXFER", "NATIVEXFER", "ENDXFER", "RESET", "DISABLEDS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dsm.calls.clear();
    dsm.transfers = 0;
    dsm.handedOut.clear();
    dsm.pendingAfter = c.pending;
    // The bad block comes at badTransfer and a good 20 x 10 page at every other transfer.
    dsm.makePage = [&c](int t) { return t == c.badTransfer ? c.bad() : DibBlock({40, 20, 10, 8}); };
    g_pages.clear();
    TTolkTWAIN twain(Injected());
    twain.Startup(true);
    const ScanOutcome outcome = twain.Scan(1, Settings(c.feeder), &CollectPage);
    ASSERT_EQ(g_pages.size(), c.pages.size());
    for (size_t i = 0; i < g_pages.size(); ++i) EXPECT_EQ(g_pages[i] != 0, c.pages[i]) << "page " << i + 1;
    EXPECT_EQ(outcome, kScanBadPage);
    Names seq = dsm.Sequence();
    const auto from = std::find(seq.begin(), seq.end(), "ENABLEDS");
    EXPECT_EQ(Names(from, seq.end()), c.tail);
    EXPECT_EQ(twain.State(), kSourceOpen);
    ExpectDibsFreed();
    for (uint32_t h : g_pages)
      if (h) DeleteObject(reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(h)));
    g_pages.clear();
  }
}

TEST_F(ScanTest, PagesAreAtLeastTheExpectedSize) {
  TTolkTWAIN twain(Injected());
  twain.Startup(true);
  twain.Scan(1, Settings(), &CollectPage);  // 20 x 10 page, 100 x 76 expected
  ASSERT_EQ(g_pages.size(), 1u);
  BITMAP bm{};
  // The 20 x 10 page must be padded to the expected 100 x 76.
  ASSERT_TRUE(GetObject(reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(g_pages[0])), sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 100);
  EXPECT_EQ(bm.bmHeight, 76);
}

}  // namespace
}  // namespace tolk
