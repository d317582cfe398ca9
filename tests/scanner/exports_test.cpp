// TolkTW32.dll as a host uses it: loaded by name, every export bound by
// ordinal, driving Wine's real source manager with the virtual scanner
// installed as the prefix's data source. Report and scanner list are
// compared byte for byte with golden files, and scans run end to end.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scanner/tolk_api.h"
#include "tests/scanner/winini_key.h"
#include "win/files.h"

namespace tolk {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The golden files live beside this source; Wine reaches them through Z:.
std::string Golden(const std::string& name) {
  std::string path = std::string("Z:") + SCANNER_GOLDEN_DIR + "/" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return ReadFile(path);
}

// The virtual scanner's profile; installs the freshly built data source.
void WriteProfile(const std::string& text) {
  static bool installed = false;
  if (!installed) {
    CreateDirectoryA(win::WindowsFile("twain_32").c_str(), nullptr);
    CopyFileA("VirtualScanner.ds", win::WindowsFile("twain_32\\sane.ds").c_str(), FALSE);
    installed = true;
  }
  const std::string path = win::WindowsFile("VirtualScanner.ini");
  DeleteFileA(path.c_str());
  if (!text.empty()) std::ofstream(path, std::ios::binary) << text;
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, "VirtualScanner.ini");
}

// One load of the library with its six exports bound by ordinal.
class Library {
 public:
  Library() : module_(LoadLibraryA("TolkTW32.dll")) {
    if (!module_) return;
    getCaps = Bind<TolkGetCapsProc>(kOrdGetCaps);
    getScannersList = Bind<TolkGetScannersListProc>(kOrdGetScannersList);
    scanToDib = Bind<TolkScanToDibProc>(kOrdScanToDib);
    setSource = Bind<TolkSetSourceProc>(kOrdSetSource);
    setSourceTWAIN = Bind<TolkSetSourceTWAINProc>(kOrdSetSourceTWAIN);
    whatScannerName = Bind<TolkWhatScannerNameProc>(kOrdWhatScannerName);
  }
  ~Library() {
    if (module_) FreeLibrary(module_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  HMODULE Module() const { return module_; }
  std::string ScannerName() {
    char name[kScannerNameSize] = {};
    whatScannerName(name);
    return name;
  }

  TolkGetCapsProc getCaps = nullptr;
  TolkGetScannersListProc getScannersList = nullptr;
  TolkScanToDibProc scanToDib = nullptr;
  TolkSetSourceProc setSource = nullptr;
  TolkSetSourceTWAINProc setSourceTWAIN = nullptr;
  TolkWhatScannerNameProc whatScannerName = nullptr;

 private:
  template <typename Proc>
  Proc Bind(WORD ordinal) {
    return reinterpret_cast<Proc>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)));
  }
  HMODULE module_;
};

std::vector<uint32_t> g_pages;
void __stdcall CollectPage(uint32_t bitmap) { g_pages.push_back(bitmap); }

void FreePages() {
  for (uint32_t h : g_pages)
    if (h) DeleteObject(reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(h)));
  g_pages.clear();
}

struct Scan {
  int32_t bitmapKind = 1, contrast = 9999, autoBright = 0, brightness = 9999, bitDepth = 8, pixelType = 1,
          flavor = 0, resolution = 100, units = 0, feeder = 0;
  float left = 0, top = 0, right = 2, bottom = 1.5f;
};

// Scans into g_pages; returns how the scan ended (the thread's last error
// right after the call).
int32_t ScanPages(Library& lib, const Scan& s) {
  int32_t reserved = 0x5A5A;
  const int32_t outcome =
      lib.scanToDib(s.bitmapKind, 0, 0, s.contrast, s.autoBright, s.brightness, s.bitDepth, s.pixelType, s.flavor,
                    s.resolution, s.units, s.feeder, 0, s.left, s.top, s.right, s.bottom, 0, &reserved, &CollectPage);
  EXPECT_EQ(reserved, 0x5A5A);
  return outcome;
}

class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteProfile("");
    DeleteFileA(win::WindowsFile("TolkTWCP.INI").c_str());
    DeleteFileA(win::WindowsFile("TolkTWSC.INI").c_str());
    g_pages.clear();
    MSG stale;
    while (PeekMessageA(&stale, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void TearDown() override {
    FreePages();
    WriteProfile("");
    DeleteFileA(win::WindowsFile("TolkTWCP.INI").c_str());
    DeleteFileA(win::WindowsFile("TolkTWSC.INI").c_str());
  }
};

TEST_F(ExportsTest, EveryExportIsBoundByOrdinalAndByItsUnderscoredName) {
  Library lib;
  ASSERT_TRUE(lib.Module()) << "TolkTW32.dll did not load";
  const char* names[] = {"_TolkGetCaps", "_TolkGetScannersList", "_TolkScanToDib",
                         "_TolkSetSource", "_TolkSetSourceTWAIN", "_TolkWhatScannerName"};
  for (WORD ordinal = 1; ordinal <= 6; ++ordinal) {
    FARPROC byOrdinal = GetProcAddress(lib.Module(), MAKEINTRESOURCEA(ordinal));
    ASSERT_NE(byOrdinal, nullptr) << ordinal;
    EXPECT_EQ(byOrdinal, GetProcAddress(lib.Module(), names[ordinal - 1])) << names[ordinal - 1];
  }
  EXPECT_EQ(GetProcAddress(lib.Module(), MAKEINTRESOURCEA(7)), nullptr);
}

TEST_F(ExportsTest, TheSessionOpensAtTheFirstCallAndClosesWithTheLibrary) {
  {
    Library lib;
    ASSERT_TRUE(lib.Module());
    // Loading alone (the loader's notification) leaves TWAIN alone.
    EXPECT_EQ(GetModuleHandleA("twain_32.dll"), nullptr);
    EXPECT_FALSE(Exists(win::WindowsFile("TolkTWCP.INI")));
    EXPECT_EQ(lib.ScannerName(), "Virtual Scanner");
    EXPECT_NE(GetModuleHandleA("twain_32.dll"), nullptr);
  }
  EXPECT_EQ(GetModuleHandleA("twain_32.dll"), nullptr) << "source manager still loaded after the library was freed";
  // A second load gets a session of its own.
  Library again;
  EXPECT_EQ(again.ScannerName(), "Virtual Scanner");
}

struct ReportCase {
  const char* name;
  const char* profile;
};

const ReportCase kReports[] = {
    {"all", ""},
    {"none",
     "[ICAP_BRIGHTNESS]\r\nSupported=0\r\n[ICAP_CONTRAST]\r\nSupported=0\r\n[ICAP_XRESOLUTION]\r\nSupported=0\r\n"
     "[ICAP_YRESOLUTION]\r\nSupported=0\r\n[ICAP_UNITS]\r\nSupported=0\r\n[ICAP_PIXELTYPE]\r\nSupported=0\r\n"
     "[ICAP_BITDEPTH]\r\nSupported=0\r\n[ICAP_PIXELFLAVOR]\r\nSupported=0\r\n[ICAP_PIXELFLAVORCODES]\r\nSupported=0\r\n"
     "[ICAP_AUTOBRIGHT]\r\nSupported=0\r\n[ICAP_PHYSICALWIDTH]\r\nSupported=0\r\n"
     "[ICAP_PHYSICALHEIGHT]\r\nSupported=0\r\n"},
    {"feeder", "[Scanner]\r\nFeeder=1\r\nPages=3\r\nPhysicalWidth=8.27\r\nPhysicalHeight=11.69\r\n"},
    {"contrast_onevalue", "[ICAP_CONTRAST]\r\nContainer=OneValue\r\n"},
    {"several", "[Scanner]\r\nDevices=3\r\n[Device2]\r\nProductName=Second Scanner\r\n"},
};

TEST_F(ExportsTest, CapabilityReportAndScannerListMatchTheGoldenFiles) {
  for (const ReportCase& c : kReports) {
    WriteProfile(c.profile);
    {
      Library lib;
      ASSERT_TRUE(lib.getCaps);
      lib.getCaps();
    }
    const std::string report = ReadFile(win::WindowsFile("TolkTWCP.INI"));
    const std::string list = ReadFile(win::WindowsFile("TolkTWSC.INI"));
    EXPECT_EQ(report, Golden(std::string("report_") + c.name + ".ini")) << c.name;
    EXPECT_EQ(list, Golden(std::string("list_") + c.name + ".ini")) << c.name;
  }
}

TEST_F(ExportsTest, ScannersListIsRewrittenWithTheDefaultScannerSection) {
  WriteProfile("[Scanner]\r\nDevices=2\r\n");
  std::ofstream(win::WindowsFile("TolkTWSC.INI"), std::ios::binary) << "[Scanners Available]\r\n7=Stale\r\n";
  Library lib;
  lib.getScannersList();
  const std::string list = ReadFile(win::WindowsFile("TolkTWSC.INI"));
  EXPECT_EQ(list.find("Stale"), std::string::npos);
  EXPECT_NE(list.find("1=Virtual Scanner\r\n2=Virtual Scanner 2\r\n"), std::string::npos) << list;
  char name[64] = {};
  GetPrivateProfileStringA("Default Scanner", "Product Name", "", name, sizeof name, "TolkTWCP.INI");
  EXPECT_STREQ(name, "Virtual Scanner");
}

TEST_F(ExportsTest, SourcesChosenByNumber) {
  WriteProfile("[Scanner]\r\nDevices=3\r\n");
  Library lib;
  lib.getScannersList();
  EXPECT_EQ(lib.ScannerName(), "Virtual Scanner");
  EXPECT_EQ(lib.setSource(2), kSourceFound);
  EXPECT_EQ(lib.ScannerName(), "Virtual Scanner 2");
  EXPECT_EQ(lib.setSource(9), kSourceNotFound);  // not in the list: the choice stands
  EXPECT_EQ(lib.ScannerName(), "Virtual Scanner 2");
  lib.scanToDib(1, 0, 0, 9999, 0, 9999, 8, 1, 0, 100, 0, 0, 0, 0, 0, 1, 1, 0, nullptr, &CollectPage);
  EXPECT_EQ(g_pages.size(), 1u) << "the chosen source scans";
}

TEST_F(ExportsTest, ScannerNameIsWrittenWithinThirtyFourBytes) {
  WriteProfile("[Scanner]\r\nProductName=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdef\r\n");
  Library lib;
  char buffer[64];
  std::memset(buffer, 0x7E, sizeof buffer);
  lib.whatScannerName(buffer);
  const size_t length = strnlen(buffer, sizeof buffer);
  EXPECT_LE(length, 33u);
  EXPECT_EQ(std::string(buffer, length), std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdef").substr(0, length));
  for (size_t i = 34; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0x7E) << "byte " << i << " written";
}

// Pixel (x, y) of a page, y from the top.
COLORREF PagePixel(uint32_t page, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(page)));
  const COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

TEST_F(ExportsTest, OnePageOfTheTestChartAtTheRequestedSize) {
  for (int32_t kind : {1, 0}) {
    for (int32_t pixelType : {0, 1, 2}) {
      Library lib;
      Scan s;
      s.bitmapKind = kind;
      s.pixelType = pixelType;
      s.bitDepth = pixelType == 0 ? 1 : pixelType == 1 ? 8 : 24;
      ScanPages(lib, s);
      ASSERT_EQ(g_pages.size(), 1u) << pixelType;
      ASSERT_NE(g_pages[0], 0u);
      BITMAP bm{};
      GetObject(reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(g_pages[0])), sizeof bm, &bm);
      EXPECT_EQ(bm.bmWidth, 200) << pixelType;
      EXPECT_EQ(bm.bmHeight, 150) << pixelType;
      // The orientation mark (0.25 to 0.75 in) is black, the corner white.
      EXPECT_EQ(PagePixel(g_pages[0], 50, 50) & 0xFFFFFF, 0u) << "kind " << kind << " type " << pixelType;
      EXPECT_EQ(PagePixel(g_pages[0], 5, 5) & 0xFFFFFF, 0xFFFFFFu) << "kind " << kind << " type " << pixelType;
      FreePages();
    }
  }
}

// Grey level of a page's pixel (the three channels of a grey page agree).
int GreyAt(uint32_t page, int x, int y) { return static_cast<int>(PagePixel(page, x, y) & 0xFF); }

// Each argument of the scan call lands where the source sees it: the kind
// of bitmap, depth and pixel type, brightness apart from contrast, and
// auto brightness instead of brightness. The reserved ones carry junk.
TEST_F(ExportsTest, EveryScanArgumentReachesTheSourceInItsPlace) {
  struct Case {
    const char* what;
    int32_t kind, pixelType, bitDepth, autoBright, brightness, contrast;
    bool dibSection;
    int bitsPerPixel;  // of a DIB section
    int cornerLow, cornerHigh;  // grey level of the white corner
  };
  // The chart's white (255) becomes 255 - 64 at brightness -500 and about
  // 153 at contrast -800.
  const Case cases[] = {
      {"grey section", 1, 1, 8, 0, 0, 0, true, 8, 255, 255},
      {"colour section", 1, 2, 24, 0, 0, 0, true, 24, 255, 255},
      {"black and white section", 1, 0, 1, 0, 0, 0, true, 1, 255, 255},
      {"device bitmap", 0, 1, 8, 0, 0, 0, false, 0, 255, 255},
      {"darker by brightness", 1, 1, 8, 0, -500, 0, true, 8, 189, 193},
      {"flatter by contrast", 1, 1, 8, 0, 0, -800, true, 8, 151, 156},
      {"auto brightness leaves brightness alone", 1, 1, 8, 1, -500, 0, true, 8, 255, 255},
  };
  for (const Case& c : cases) {
    Library lib;
    int32_t reserved = 0x5A5A;
    lib.scanToDib(c.kind, 77, 1, c.contrast, c.autoBright, c.brightness, c.bitDepth, c.pixelType, 0, 100, 0, 0,
                  -5, 0.0f, 0.0f, 2.0f, 1.5f, 123, &reserved, &CollectPage);
    EXPECT_EQ(reserved, 0x5A5A) << c.what;
    ASSERT_EQ(g_pages.size(), 1u) << c.what;
    ASSERT_NE(g_pages[0], 0u) << c.what;
    DIBSECTION ds{};
    const int got = GetObject(reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(g_pages[0])), sizeof ds, &ds);
    EXPECT_EQ(got == static_cast<int>(sizeof ds), c.dibSection) << c.what;
    if (c.dibSection) {
      EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bitsPerPixel) << c.what;
    }
    EXPECT_EQ(ds.dsBm.bmWidth, 200) << c.what;
    EXPECT_EQ(ds.dsBm.bmHeight, 150) << c.what;
    const int corner = GreyAt(g_pages[0], 5, 5);
    EXPECT_GE(corner, c.cornerLow) << c.what;
    EXPECT_LE(corner, c.cornerHigh) << c.what;
    FreePages();
  }
}

TEST_F(ExportsTest, InvertedGreyPagesFromTheWinIniKey) {
  WinIniKey invert("InvertGRAY", "Yes");
  Library lib;
  ScanPages(lib, Scan());
  ASSERT_EQ(g_pages.size(), 1u);
  EXPECT_EQ(PagePixel(g_pages[0], 50, 50) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(PagePixel(g_pages[0], 5, 5) & 0xFFFFFF, 0u);
}

struct FeederCase {
  const char* what;
  const char* profile;
  int32_t useFeeder;
  size_t pages;
  int32_t outcome;    // the scan's result
  size_t pagesAfter;  // of a plain scan with the same load afterwards
};

// The source keeps the protocol's states strictly: a disable with pages
// still pending, or an enable of a source left enabled, is refused. Each
// way a scan ends tells the host whether it failed or was cancelled.
TEST_F(ExportsTest, FeederFlatbedCancelRefusalAndFailure) {
  const FeederCase cases[] = {
      {"feeder of three", "[Scanner]\r\nStrictStates=1\r\nFeeder=1\r\nPages=3\r\n", 1, 3, kScanEnded, 1},
      {"feeder with unknown counts", "[Scanner]\r\nStrictStates=1\r\nFeeder=1\r\nPages=4\r\nUnknownCount=1\r\n", 1, 4,
       kScanEnded, 1},
      {"feeder not used: one page from the glass", "[Scanner]\r\nStrictStates=1\r\nFeeder=1\r\nPages=3\r\n", 0, 1,
       kScanEnded, 1},
      // The feeder cannot be switched off and no transfer count set: the
      // source still holds two pages after the one taken, and must be reset
      // before it accepts the disable.
      {"feeder off while the source keeps pages pending",
       "[Scanner]\r\nStrictStates=1\r\nFeeder=1\r\nPages=3\r\n[CAP_FEEDERENABLED]\r\nReadOnly=1\r\n"
       "[CAP_XFERCOUNT]\r\nReadOnly=1\r\n",
       0, 1, kScanEnded, 1},
      {"cancel after the first page", "[Scanner]\r\nStrictStates=1\r\nFeeder=1\r\nPages=3\r\n[Faults]\r\nCancelAfter=1\r\n", 1,
       1, kScanCancelled, 1},
      {"refused open", "[Scanner]\r\nStrictStates=1\r\n[Faults]\r\nRefuseOpen=1\r\n", 0, 0, kScanNoSource, 0},
      {"refused enable", "[Scanner]\r\nStrictStates=1\r\n[Faults]\r\nRefuseEnable=1\r\n", 0, 0, kScanNotStarted, 0},
      {"failed transfer", "[Scanner]\r\nStrictStates=1\r\n[Faults]\r\nFailTransfer=1\r\n", 0, 0, kScanTransferFailed, 1},
      {"failed transfer after a good page: the page stays, the rest is dropped",
       "[Scanner]\r\nStrictStates=1\r\nFeeder=1\r\nPages=3\r\n[Faults]\r\nFailTransfer=2\r\n", 1, 1, kScanTransferFailed, 1},
      {"malformed page: a 0 handle", "[Scanner]\r\nStrictStates=1\r\n[Faults]\r\nMalformedDib=1\r\n", 0, 1, kScanBadPage, 1},
  };
  for (const FeederCase& c : cases) {
    WriteProfile(c.profile);
    Library lib;
    Scan s;
    s.feeder = c.useFeeder;
    EXPECT_EQ(ScanPages(lib, s), c.outcome) << c.what;
    EXPECT_EQ(g_pages.size(), c.pages) << c.what;
    const bool malformed = std::string(c.what).find("malformed") != std::string::npos;
    for (uint32_t h : g_pages) EXPECT_EQ(h == 0, malformed) << c.what;
    FreePages();
    // The source was left disabled and open: the next scan of the same load works.
    const int32_t after = ScanPages(lib, Scan());
    EXPECT_EQ(g_pages.size(), c.pagesAfter) << c.what << ": scan after";
    if (c.pagesAfter) {
      EXPECT_EQ(after, kScanEnded) << c.what << ": scan after";
    }
    FreePages();
  }
}

// A host that wants no more pages after StopAfter of them says so in the
// int its ReservedPtr argument points to (heard when it passes the marker
// as Reserved4).
int32_t* g_hostRequest = nullptr;
size_t g_stopAfter = 0;
void __stdcall StopAfterSomePages(uint32_t bitmap) {
  g_pages.push_back(bitmap);
  if (g_stopAfter != 0 && g_pages.size() >= g_stopAfter) *g_hostRequest = kScanStopRequest;
}

TEST_F(ExportsTest, TheResultTellsHowTheScanEndedAndAStopPullsNoFurtherSheet) {
  struct Case {
    const char* what;
    const char* faults;
    size_t stopAfter;  // 0: the host never asks to stop
    int32_t outcome;
    size_t pages;
    int32_t outcomeAfter;  // of a plain feeder scan with the same load afterwards
    size_t pagesAfter;     // the sheets left in the feeder, or a refilled feeder of 3
  } cases[] = {
      {"every sheet", "", 0, kScanEnded, 3, kScanEnded, 3},
      {"stopped after the first page", "", 1, kScanStopped, 1, kScanEnded, 2},
      {"stopped after the last page", "", 3, kScanStopped, 3, kScanEnded, 3},
      {"cancelled by the source", "CancelAfter=1\r\n", 0, kScanCancelled, 1, kScanEnded, 2},
      {"second transfer fails", "FailTransfer=2\r\n", 0, kScanTransferFailed, 1, kScanEnded, 2},
      {"a malformed second page, then a stop", "MalformedDib=2\r\n", 2, kScanBadPage, 2, kScanEnded, 1},
      {"a malformed second page ends the batch", "MalformedDib=2\r\n", 0, kScanBadPage, 2, kScanEnded, 1},
      {"a second page that cannot be locked ends the batch", "MalformedDib=2\r\nMalformedKind=Unlockable\r\n", 0,
       kScanBadPage, 1, kScanEnded, 1},
      {"source refuses to start", "RefuseEnable=1\r\n", 0, kScanNotStarted, 0, kScanNotStarted, 0},
      {"source refuses to open", "RefuseOpen=1\r\n", 0, kScanNoSource, 0, kScanNoSource, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteProfile(std::string("[Scanner]\r\nStrictStates=1\r\nFeeder=1\r\nPages=3\r\n[Faults]\r\n") + c.faults);
    Library lib;
    Scan s;
    s.feeder = 1;
    int32_t request = 0;
    g_hostRequest = &request;
    g_stopAfter = c.stopAfter;
    const int32_t outcome =
        lib.scanToDib(s.bitmapKind, 0, 0, s.contrast, s.autoBright, s.brightness, s.bitDepth, s.pixelType, s.flavor,
                      s.resolution, s.units, s.feeder, 0, s.left, s.top, s.right, s.bottom, kStopRequestMarker, &request,
                      &StopAfterSomePages);
    g_stopAfter = 0;
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(g_pages.size(), c.pages);
    FreePages();
    request = 0;
    const int32_t after =
        lib.scanToDib(s.bitmapKind, 0, 0, s.contrast, s.autoBright, s.brightness, s.bitDepth, s.pixelType, s.flavor,
                      s.resolution, s.units, s.feeder, 0, s.left, s.top, s.right, s.bottom, kStopRequestMarker, &request,
                      &StopAfterSomePages);
    EXPECT_EQ(after, c.outcomeAfter);
    EXPECT_EQ(g_pages.size(), c.pagesAfter) << "scan after";
    FreePages();
  }
}

// A page of memory nobody may touch: an access to it is counted and then let
// through, so that a library reading it shows as a count, not a crash.
class UntouchablePage {
 public:
  UntouchablePage() : page_(VirtualAlloc(nullptr, kSize, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS)) {
    current_ = this;
    handler_ = AddVectoredExceptionHandler(1, &OnException);
  }
  ~UntouchablePage() {
    RemoveVectoredExceptionHandler(handler_);
    current_ = nullptr;
    VirtualFree(page_, 0, MEM_RELEASE);
  }
  UntouchablePage(const UntouchablePage&) = delete;
  UntouchablePage& operator=(const UntouchablePage&) = delete;
  // An address inside the page that is no int a host would own.
  int32_t* Junk() const { return reinterpret_cast<int32_t*>(static_cast<char*>(page_) + 0x13); }
  int Accesses() const { return accesses_; }

 private:
  static constexpr SIZE_T kSize = 4096;
  static LONG CALLBACK OnException(EXCEPTION_POINTERS* e) {
    const EXCEPTION_RECORD* r = e->ExceptionRecord;
    UntouchablePage* self = current_;
    if (!self || r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r->NumberParameters < 2)
      return EXCEPTION_CONTINUE_SEARCH;
    const uintptr_t at = r->ExceptionInformation[1];
    const uintptr_t base = reinterpret_cast<uintptr_t>(self->page_);
    if (at < base || at >= base + kSize) return EXCEPTION_CONTINUE_SEARCH;
    ++self->accesses_;
    DWORD old = 0;
    VirtualProtect(self->page_, kSize, PAGE_READWRITE, &old);
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  static inline UntouchablePage* current_ = nullptr;
  void* page_;
  PVOID handler_ = nullptr;
  int accesses_ = 0;
};

// A host that passes anything as ReservedPtr (and 0 or its own value as
// Reserved4) gets every page, and nothing is read or written there; the int
// is a stop request only with the marker.
TEST_F(ExportsTest, ReservedPtrIsUntouchedUnlessTheHostPassesTheStopMarker) {
  struct Case {
    const char* what;
    int32_t reserved4;
    bool junk;         // ReservedPtr into memory nobody may touch, else the host's int
    size_t stopAfter;  // 0: the callback never writes the stop value
    int32_t outcome;
    size_t pages;
  } cases[] = {
      {"a junk pointer with Reserved4 0", 0, true, 0, kScanEnded, 3},
      {"a junk pointer with another host's Reserved4", 19, true, 0, kScanEnded, 3},
      {"the stop value without the marker is no request", 0, false, 1, kScanEnded, 3},
      {"the stop value with the marker stops the scan", kStopRequestMarker, false, 1, kScanStopped, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteProfile("[Scanner]\r\nFeeder=1\r\nPages=3\r\n");
    UntouchablePage untouchable;
    int32_t request = 0;
    g_hostRequest = c.junk ? untouchable.Junk() : &request;
    g_stopAfter = c.stopAfter;
    Library lib;
    Scan s;
    s.feeder = 1;
    const int32_t outcome =
        lib.scanToDib(s.bitmapKind, 0, 0, s.contrast, s.autoBright, s.brightness, s.bitDepth, s.pixelType, s.flavor,
                      s.resolution, s.units, s.feeder, 0, s.left, s.top, s.right, s.bottom, c.reserved4,
                      g_hostRequest, &StopAfterSomePages);
    g_stopAfter = 0;
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(g_pages.size(), c.pages);
    EXPECT_EQ(untouchable.Accesses(), 0) << "ReservedPtr was read or written";
    FreePages();
  }
}

void CALLBACK QuitSoon(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PostQuitMessage(5);
}

TEST_F(ExportsTest, SourceDialogScanCancelAndQuit) {
  WinIniKey force("ForceUI", "Yes");
  {
    WriteProfile("[Scanner]\r\nUIAnswer=Scan\r\n");
    Library lib;
    EXPECT_EQ(ScanPages(lib, Scan()), kScanEnded);
    EXPECT_EQ(g_pages.size(), 1u) << "Scan pressed";
    FreePages();
  }
  {
    WriteProfile("[Scanner]\r\nUIAnswer=Cancel\r\n");
    Library lib;
    EXPECT_EQ(ScanPages(lib, Scan()), kScanCancelled);
    EXPECT_EQ(g_pages.size(), 0u) << "Cancel pressed";
  }
  {
    WriteProfile("");  // the dialog waits for a user who never comes
    Library lib;
    SetTimer(nullptr, 0, 300, &QuitSoon);
    EXPECT_EQ(ScanPages(lib, Scan()), kScanStopped);
    EXPECT_EQ(g_pages.size(), 0u);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT lost";
    EXPECT_EQ(msg.wParam, 5u);
    // The scan ended with the source disabled: the next one enables it
    // again and runs until the next quit.
    SetTimer(nullptr, 0, 300, &QuitSoon);
    ScanPages(lib, Scan());
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "second scan did not run";
  }
}

HWND SourceDialog() { return FindWindowA("VirtualScannerDialog", nullptr); }

// A source that cannot hide its dialog answers the enable with
// TWRC_CHECKSTATUS: it is enabled, and the scan goes on through its dialog
// and ends with it closed. Setting a capability the source can only come
// near (brightness -260 on steps of 500 becomes -500) answers
// TWRC_CHECKSTATUS too, and the scan goes on with the value it took.
TEST_F(ExportsTest, ASourceThatCannotHideItsDialogIsEnabledAndScans) {
  auto profile = [](const char* answer) {
    return std::string("[Scanner]\r\nAlwaysShowUI=1\r\nStrictStates=1\r\nUIAnswerDelay=50\r\nUIAnswer=") + answer +
           "\r\n[ICAP_BRIGHTNESS]\r\nMin=-1000\r\nMax=1000\r\nStep=500\r\nNearest=1\r\n";
  };
  const struct {
    const char* answer;
    size_t pages;
    int32_t outcome;
  } cases[] = {{"Scan", 1, kScanEnded}, {"Cancel", 0, kScanCancelled}};
  for (const auto& c : cases) {
    WriteProfile(profile(c.answer));
    Library lib;
    Scan s;
    s.brightness = -260;
    EXPECT_EQ(ScanPages(lib, s), c.outcome) << c.answer;
    ASSERT_EQ(g_pages.size(), c.pages) << c.answer;
    EXPECT_EQ(SourceDialog(), nullptr) << c.answer << ": the source's dialog is still up";
    if (c.pages) {
      // The chart's white at brightness -500 is 255 - 64.
      const int corner = GreyAt(g_pages[0], 5, 5);
      EXPECT_GE(corner, 189) << c.answer;
      EXPECT_LE(corner, 193) << c.answer;
    }
    FreePages();
    // The source was disabled: it enables again, and answers as before.
    EXPECT_EQ(ScanPages(lib, Scan()), c.outcome) << c.answer << ": scan after";
    EXPECT_EQ(g_pages.size(), c.pages) << c.answer << ": scan after";
    FreePages();
  }
}

// A frame larger than the glass (Legal on an A4 glass) gives a page of the
// frame's size: the glass's picture on top, white where the glass ends.
TEST_F(ExportsTest, AFrameLargerThanTheGlassGivesAPageOfTheFrame) {
  WriteProfile("[Scanner]\r\nStrictStates=1\r\nPhysicalWidth=8.27\r\nPhysicalHeight=11.69\r\n");
  for (int32_t kind : {1, 0}) {
    Library lib;
    Scan s;
    s.bitmapKind = kind;
    s.pixelType = 2;
    s.bitDepth = 24;
    s.right = 8.5f;
    s.bottom = 14.0f;
    EXPECT_EQ(ScanPages(lib, s), kScanEnded) << kind;
    ASSERT_EQ(g_pages.size(), 1u) << kind;
    ASSERT_NE(g_pages[0], 0u) << kind;
    BITMAP bm{};
    GetObject(reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(g_pages[0])), sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 850) << kind;
    EXPECT_EQ(bm.bmHeight, 1400) << kind;
    const uint32_t page = g_pages[0];
    EXPECT_EQ(PagePixel(page, 50, 50) & 0xFFFFFF, 0u) << kind << ": orientation mark at the top left";
    EXPECT_EQ(PagePixel(page, 50, 1120) & 0xFFFFFF, 0xFF0000u) << kind << ": blue mark at the glass's foot";
    EXPECT_EQ(PagePixel(page, 50, 1300) & 0xFFFFFF, 0xFFFFFFu) << kind << ": below the glass";
    EXPECT_EQ(PagePixel(page, 845, 50) & 0xFFFFFF, 0xFFFFFFu) << kind << ": right of the glass";
    EXPECT_EQ(PagePixel(page, 849, 1399) & 0xFFFFFF, 0xFFFFFFu) << kind << ": far corner";
    FreePages();
  }
}

// The process's private memory (its commit charge; under Wine its
// anonymous resident memory), in megabytes.
double PrivateMegabytes() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return pmc.PagefileUsage / (1024.0 * 1024.0);
}

// The copier loads the library for every copy. Copies of one A4 colour
// page at 150 dpi (6.4 MB each) must not leave memory behind: a page per
// copy would be 64 MB over ten copies.
TEST_F(ExportsTest, CopiesThatLoadTheLibraryEachTimeLeaveNoMemoryBehind) {
  WriteProfile("[Scanner]\r\nPhysicalWidth=8.27\r\nPhysicalHeight=11.69\r\n");
  auto copy = [] {
    Library lib;
    Scan s;
    s.pixelType = 2;
    s.bitDepth = 24;
    s.resolution = 150;
    s.right = 8.27f;
    s.bottom = 11.69f;
    EXPECT_EQ(ScanPages(lib, s), kScanEnded);
    EXPECT_EQ(g_pages.size(), 1u);
    FreePages();
  };
  for (int i = 0; i < 4; ++i) copy();  // settled: caches, pools and the first load's work
  const double before = PrivateMegabytes();
  constexpr int kCopies = 10;
  for (int i = 0; i < kCopies; ++i) copy();
  const double growth = PrivateMegabytes() - before;
  EXPECT_LT(growth, 16.0) << growth / kCopies << " MB per copy";
}

// Answers the source manager's selection dialog from another thread: picks
// the entry `choice` (empty: presses Cancel).
class DialogAnswer {
 public:
  explicit DialogAnswer(std::string choice) : choice_(std::move(choice)) {
    thread_ = CreateThread(nullptr, 0, &DialogAnswer::Run, this, 0, nullptr);
  }
  ~DialogAnswer() {
    WaitForSingleObject(thread_, 20000);
    CloseHandle(thread_);
  }
  bool Answered() const { return answered_; }

 private:
  static BOOL CALLBACK Find(HWND w, LPARAM p) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char cls[16] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (pid == GetCurrentProcessId() && IsWindowVisible(w) && std::strcmp(cls, "#32770") == 0) {
      *reinterpret_cast<HWND*>(p) = w;
      return FALSE;
    }
    return TRUE;
  }
  static DWORD WINAPI Run(void* self) {
    auto* me = static_cast<DialogAnswer*>(self);
    for (int i = 0; i < 150; ++i) {
      HWND dialog = nullptr;
      EnumWindows(&Find, reinterpret_cast<LPARAM>(&dialog));
      if (dialog) {
        if (!me->choice_.empty()) {
          HWND list = FindWindowExA(dialog, nullptr, "ListBox", nullptr);
          if (!list) continue;
          const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(me->choice_.c_str()));
          if (at == LB_ERR) return 0;
          SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        }
        PostMessageA(dialog, WM_COMMAND, me->choice_.empty() ? IDCANCEL : IDOK, 0);
        me->answered_ = true;
        return 0;
      }
      Sleep(100);
    }
    return 0;
  }
  std::string choice_;
  HANDLE thread_ = nullptr;
  volatile bool answered_ = false;
};

TEST_F(ExportsTest, SourcesChosenInTheSourceManagersDialog) {
  WriteProfile("[Scanner]\r\nDevices=2\r\n");
  Library lib;
  EXPECT_EQ(lib.ScannerName(), "Virtual Scanner");
  {
    DialogAnswer answer("Virtual Scanner 2");
    EXPECT_EQ(lib.setSourceTWAIN(), kSourceFound);
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(lib.ScannerName(), "Virtual Scanner 2");
  {
    DialogAnswer answer("");
    EXPECT_EQ(lib.setSourceTWAIN(), kSourceNotFound);
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(lib.ScannerName(), "Virtual Scanner") << "a cancelled choice opens the default source";
  ScanPages(lib, Scan());
  EXPECT_EQ(g_pages.size(), 1u);
}

// Runs this program again as `program` with only the tests of `filter`,
// `variable` set in its environment; its exit code (259 while it still runs
// after a minute).
DWORD RunChild(const std::string& program, const char* filter, const char* variable) {
  std::string command = "\"" + program + "\" --gtest_filter=" + filter;
  SetEnvironmentVariableA(variable, "1");
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL started =
      CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableA(variable, nullptr);
  if (!started) return GetLastError() | 0x80000000u;
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  if (code == STILL_ACTIVE) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

std::string ThisProgram() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  return self;
}

// Run as a program whose file name ends in "tmp", the library stays away
// from TWAIN altogether.
TEST_F(ExportsTest, AHostNamedTmpGetsNoTwain) {
  const std::string copy = ThisProgram() + ".tmp";
  ASSERT_TRUE(CopyFileA(ThisProgram().c_str(), copy.c_str(), FALSE));
  const DWORD code = RunChild(copy, "TmpHost.*", "SCANNER_TMP_HOST");
  DeleteFileA(copy.c_str());
  EXPECT_EQ(code, 0u);
}

// A host that ends with the session open and the library still loaded
// exits cleanly.
TEST_F(ExportsTest, AHostExitingWithTheSessionOpenEndsCleanly) {
  EXPECT_EQ(RunChild(ThisProgram(), "ExitHost.*", "SCANNER_EXIT_HOST"), 0u);
}

TEST(ExitHost, ExitsWithoutFreeingTheLibrary) {
  if (!std::getenv("SCANNER_EXIT_HOST")) GTEST_SKIP() << "runs inside a child process only";
  HMODULE lib = LoadLibraryA("TolkTW32.dll");
  ASSERT_TRUE(lib);
  auto name = reinterpret_cast<TolkWhatScannerNameProc>(GetProcAddress(lib, MAKEINTRESOURCEA(kOrdWhatScannerName)));
  char buffer[kScannerNameSize] = {};
  name(buffer);
  ASSERT_STREQ(buffer, "Virtual Scanner");
  std::fflush(nullptr);
  ExitProcess(0);
}

TEST(TmpHost, ExportsDoNothingButDeleteTheirFiles) {
  if (!std::getenv("SCANNER_TMP_HOST")) GTEST_SKIP() << "runs inside the tmp-named copy only";
  std::ofstream(win::WindowsFile("TolkTWCP.INI")) << "[Default Scanner]\n";
  std::ofstream(win::WindowsFile("TolkTWSC.INI")) << "[Scanners Available]\n";
  Library lib;
  lib.getCaps();
  EXPECT_FALSE(Exists(win::WindowsFile("TolkTWCP.INI")));
  EXPECT_FALSE(Exists(win::WindowsFile("TolkTWSC.INI")));
  EXPECT_EQ(lib.setSource(1), kNoTwain);
  EXPECT_EQ(lib.setSourceTWAIN(), kNoTwain);
  char name[kScannerNameSize];
  std::memset(name, 'q', sizeof name);
  lib.whatScannerName(name);
  EXPECT_EQ(name[0], 'q');
  ScanPages(lib, Scan());
  EXPECT_TRUE(g_pages.empty());
}

}  // namespace
}  // namespace tolk
