// Enable, events, native transfers, the feeder, injected faults, the
// dialog and file pages, through Wine's source manager.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/outside/virtualscanner/dib_view.h"
#include "tests/outside/virtualscanner/session.h"

namespace vstest {
namespace {

using Transfers = OpenScanner;

// Sets the scan frame in inches as Fix32 values for left, top, right and bottom, and asserts that
// the source accepts it.
void SetFrame(TwainApp& app, double l, double t, double r, double b) {
  TW_IMAGELAYOUT layout{};
  layout.Frame = {ToFix32(l), ToFix32(t), ToFix32(r), ToFix32(b)};
  ASSERT_EQ(TWRC_SUCCESS, app.Source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout));
}

// Pixel of a point of the glass (inches) in a page scanned from the glass's
// top-left corner at dpi.
uint32_t AtInches(const DibView& v, double x, double y, double dpi) {
  // Truncates, so 0.5 inch at 75 dpi gives pixel 37.
  return v.At(static_cast<int>(x * dpi), static_cast<int>(y * dpi));
}

// One pixel type with the depth, table size and two chart colours it should produce; BW turns the
// red mark black and the yellow bar white.
struct DepthCase {
  TW_UINT16 pixelType;
  int bits;
  uint32_t colours;
  uint32_t redSquare;  // the top-right mark as this mode shows it
  uint32_t yellowBar;
};

TEST_F(Transfers, PagesComeAsPackedDibsOfTheFrameInEachMode) {
  const DepthCase cases[] = {
      {TWPT_BW, 1, 2, 0x000000, 0xFFFFFF},
      {TWPT_GRAY, 8, 256, 0x4C4C4C, 0xE1E1E1},
      {TWPT_RGB, 24, 0, 0xFF0000, 0xFFFF00},
  };
  // One session runs all three modes. Each enable, transfer, end and disable cycle returns to
  // state 4 before the next SetOneValue.
  Open("");
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.bits);
    ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType));
    ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_XRESOLUTION, TWTY_FIX32, Fix32ToItem(ToFix32(75))));
    ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_YRESOLUTION, TWTY_FIX32, Fix32ToItem(ToFix32(50 * 1.5))));
    SetFrame(*app_, 0, 0, 8.5, 4.2);
    ReadyToTransfer();

    TW_IMAGEINFO info{};
    ASSERT_EQ(TWRC_SUCCESS, app_->Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info));
    std::vector<uint8_t> dib;
    ASSERT_EQ(TWRC_XFERDONE, app_->NativeXfer(dib));
    DibView v(dib);
    ASSERT_GE(dib.size(), 40u);
    EXPECT_EQ(40u, v.U32(0));
    EXPECT_EQ(638, v.Width());  // 8.5 in at 75 dpi, rounded
    EXPECT_EQ(315, v.Height());
    EXPECT_EQ(c.bits, v.Bits());
    EXPECT_EQ(c.colours, v.Colours());
    EXPECT_EQ(v.ExpectedSize(), dib.size());
    EXPECT_EQ(2953u, v.U32(24));  // 75 dpi in pixels per metre

    // The image info read before the transfer must agree with the DIB that is then delivered.
    EXPECT_EQ(v.Width(), info.ImageWidth);
    EXPECT_EQ(v.Height(), info.ImageLength);
    EXPECT_EQ(c.bits, info.BitsPerPixel);
    EXPECT_EQ(c.pixelType, info.PixelType);
    EXPECT_EQ(c.pixelType == TWPT_RGB ? 3 : 1, info.SamplesPerPixel);
    EXPECT_NEAR(75, FromFix32(info.XResolution), 1e-3);

    EXPECT_EQ(0x000000u, AtInches(v, 0.5, 0.5, 75));  // top-left mark: the rows are bottom-up
    EXPECT_EQ(0xFFFFFFu, AtInches(v, 0.5, 1.2, 75));
    EXPECT_EQ(c.redSquare, AtInches(v, 8.0, 0.5, 75));
    EXPECT_EQ(c.yellowBar, AtInches(v, 0.5 + 0.9375 * 1.5, 3.5, 75));
    if (c.bits == 8) {
      EXPECT_NEAR(0x80, AtInches(v, 4.25, 2.0, 75) & 0xFF, 3);  // middle of the grey ramp
    }

    // Seeded with 9 so the check proves that EndXfer wrote 0, the end of a flatbed's single page.
    TW_UINT16 count = 9;
    ASSERT_EQ(TWRC_SUCCESS, app_->EndXfer(count));
    EXPECT_EQ(0, count);
    ASSERT_EQ(TWRC_SUCCESS, app_->Disable());
  }
}

// 1 x 0.5 inch at 300 x 150 dpi gives 300 x 75 pixels. Pixel (10, 10) is the glass point (0.53,
// 0.57), inside the black mark; (100, 40) is (0.83, 0.77), already white.
TEST_F(Transfers, FrameAndResolutionGiveThePageSize) {
  Open("");
  ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY));
  ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_XRESOLUTION, TWTY_FIX32, Fix32ToItem(ToFix32(300))));
  ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_YRESOLUTION, TWTY_FIX32, Fix32ToItem(ToFix32(150))));
  // The black mark's lower-right quarter starts the frame.
  SetFrame(*app_, 0.5, 0.5, 1.5, 1.0);
  ReadyToTransfer();
  std::vector<uint8_t> dib;
  ASSERT_EQ(TWRC_XFERDONE, app_->NativeXfer(dib));
  DibView v(dib);
  EXPECT_EQ(300, v.Width());
  EXPECT_EQ(75, v.Height());
  EXPECT_EQ(0x000000u, v.At(10, 10));
  EXPECT_EQ(0xFFFFFFu, v.At(100, 40));
}

// Pixel flavor 1 asks for vanilla, where table index 0 is white. The picture is unchanged, so the
// black mark becomes index 1 and still decodes as black.
TEST_F(Transfers, VanillaFlavorReversesTheTableNotThePicture) {
  Open("[ICAP_PIXELFLAVOR]\r\nDefault=1\r\n");
  SetFrame(*app_, 0, 0, 1, 1);
  ReadyToTransfer();
  std::vector<uint8_t> dib;
  ASSERT_EQ(TWRC_XFERDONE, app_->NativeXfer(dib));
  DibView v(dib);
  ASSERT_EQ(1, v.Bits());
  EXPECT_EQ(0xFFFFFFu, v.U32(40) & 0xFFFFFF);  // index 0 is white
  EXPECT_EQ(1u, v.Index(50, 50));               // the black mark is 1
  EXPECT_EQ(0x000000u, v.At(50, 50));
  EXPECT_EQ(0xFFFFFFu, v.At(5, 5));
}

TEST_F(Transfers, BrightnessAndContrastChangeTheSamples) {
  // Pixel type 1 is grey. The frame is a 1-inch strip across the ramp, and at 100 dpi pixel (425,
  // 50) is x 4.25, y 2.0, the ramp's middle.
  Open("[ICAP_PIXELTYPE]\r\nDefault=1\r\n");
  SetFrame(*app_, 0, 1.5, 8.5, 2.5);
  auto rampMiddle = [&]() -> int {
    // The inner void lambda gives ReadyToTransfer's assertions somewhere to return, since gtest
    // fatal assertions cannot sit in a function returning int. A failure there leaves NativeXfer
    // to fail, and the -1 then misses the expectation.
    [&] { ReadyToTransfer(); }();
    std::vector<uint8_t> dib;
    if (app_->NativeXfer(dib) != TWRC_XFERDONE) return -1;
    TW_UINT16 count;
    app_->EndXfer(count);
    app_->Disable();
    return DibView(dib).At(425, 50) & 0xFF;
  };
  const int plain = rampMiddle();
  ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_BRIGHTNESS, TWTY_FIX32, Fix32ToItem(ToFix32(500))));
  // Brightness 500 adds about 64, half of the 128 that 1000 adds in AdjustTone.
  EXPECT_NEAR(plain + 64, rampMiddle(), 2);
  // Automatic brightness ignores the brightness set.
  ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_AUTOBRIGHT, TWTY_BOOL, 1));
  EXPECT_NEAR(plain, rampMiddle(), 2);
}

// ---- the feeder and pending counts -------------------------------------------------

struct FeederCase {
  const char* what;
  std::string profile;
  int transferCount;  // 0: leave CAP_XFERCOUNT alone
  TW_UINT16 pendingAtStart;
  // The pending count each EndXfer reports, in order; 0xFFFF is TWAIN's -1 for an unknown count.
  std::vector<TW_UINT16> countsAfterEachPage;
};

TEST_F(Transfers, FeederHandsOverPagesWhilePending) {
  // The transfer count caps the pages and the pages cap the transfer count: asking 2 of 3 gives 2,
  // and asking 5 of 2 gives 2. With unknown counts the last EndXfer still reports 0.
  const FeederCase cases[] = {
      {"flatbed", "", 0, 1, {0}},
      {"feeder of three", "[Scanner]\r\nFeeder=1\r\nPages=3\r\n", 0, 3, {2, 1, 0}},
      {"feeder limited by the transfer count", "[Scanner]\r\nFeeder=1\r\nPages=3\r\n", 2, 2, {1, 0}},
      {"transfer count above the pages", "[Scanner]\r\nFeeder=1\r\nPages=2\r\n", 5, 2, {1, 0}},
      {"feeder with unknown counts", "[Scanner]\r\nFeeder=1\r\nPages=3\r\nUnknownCount=1\r\n", 0, 0xFFFF,
       {0xFFFF, 0xFFFF, 0}},
      {"feeder turned off", "[Scanner]\r\nFeeder=1\r\n[CAP_FEEDERENABLED]\r\nDefault=0\r\n", 0, 1, {0}},
  };
  for (const FeederCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.profile);
    if (c.transferCount != 0) {
      ASSERT_EQ(TWRC_SUCCESS, app_->SetOneValue(CAP_XFERCOUNT, TWTY_INT16, c.transferCount));
    }
    SetFrame(*app_, 0, 0, 1, 1);
    ReadyToTransfer();
    TW_PENDINGXFERS p{};
    ASSERT_EQ(TWRC_SUCCESS, app_->Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &p));
    EXPECT_EQ(c.pendingAtStart, p.Count);
    std::vector<TW_UINT16> counts;
    // Ten pages at most, so a count that never reaches 0 ends the loop instead of hanging it.
    for (int guard = 0; guard < 10; ++guard) {
      std::vector<uint8_t> dib;
      ASSERT_EQ(TWRC_XFERDONE, app_->NativeXfer(dib));
      TW_UINT16 count = 0;
      ASSERT_EQ(TWRC_SUCCESS, app_->EndXfer(count));
      counts.push_back(count);
      if (count == 0) break;
    }
    EXPECT_EQ(c.countsAfterEachPage, counts);
    EXPECT_EQ(TWRC_SUCCESS, app_->Disable());  // state 5 again
    // Open writes the next profile and builds a new TwainApp before the old one is replaced, so
    // the old session is torn down here first.
    app_.reset();
  }
}

TEST_F(Transfers, EmptiedFeederReportsNotLoadedAndIsRefilledAtTheNextEnable) {
  Open("[Scanner]\r\nFeeder=1\r\nPages=1\r\n");
  EXPECT_EQ(1, app_->Value(MSG_GETCURRENT, CAP_FEEDERLOADED));
  // Round two passes ReadyToTransfer only if the enable refills the one-page feeder that round one
  // emptied.
  for (int round = 0; round < 2; ++round) {
    ReadyToTransfer();
    std::vector<uint8_t> dib;
    ASSERT_EQ(TWRC_XFERDONE, app_->NativeXfer(dib));
    TW_UINT16 count = 9;
    ASSERT_EQ(TWRC_SUCCESS, app_->EndXfer(count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, app_->Value(MSG_GETCURRENT, CAP_FEEDERLOADED));
    ASSERT_EQ(TWRC_SUCCESS, app_->Disable());
  }
}

// ---- injected faults ---------------------------------------------------------------

TEST_F(Transfers, RefusedEnableKeepsTheSourceOpen) {
  // The fault makes the enable fail with an operation error, and no event follows it.
  Open("[Faults]\r\nRefuseEnable=1\r\n");
  EXPECT_EQ(TWRC_FAILURE, app_->Enable(false));
  EXPECT_EQ(TWCC_OPERATIONERROR, app_->SourceStatus());
  EXPECT_EQ(MSG_NULL, app_->WaitEvent(300));
  EXPECT_EQ(TWRC_SUCCESS, app_->SetOneValue(ICAP_CONTRAST, TWTY_FIX32, 0));  // still state 4
}

TEST_F(Transfers, FailedTransferLeavesThePagePending) {
  Open("[Faults]\r\nFailTransfer=1\r\n");
  ReadyToTransfer();
  std::vector<uint8_t> dib;
  // The fault hits the first attempt only. dib is empty because NativeXfer clears it before
  // calling the source.
  EXPECT_EQ(TWRC_FAILURE, app_->NativeXfer(dib));
  EXPECT_EQ(TWCC_OPERATIONERROR, app_->SourceStatus());
  EXPECT_TRUE(dib.empty());
  // Still state 6 with the page pending: the next attempt delivers it.
  EXPECT_EQ(TWRC_XFERDONE, app_->NativeXfer(dib));
  EXPECT_FALSE(dib.empty());
}

TEST_F(Transfers, CancelAfterAPageEndsTheBatch) {
  // The first page arrives and leaves 2 pending, then the second transfer is cancelled; EndXfer
  // from state 7 drops the rest to 0.
  Open("[Scanner]\r\nFeeder=1\r\nPages=3\r\n[Faults]\r\nCancelAfter=1\r\n");
  ReadyToTransfer();
  std::vector<uint8_t> dib;
  TW_UINT16 count = 0;
  ASSERT_EQ(TWRC_XFERDONE, app_->NativeXfer(dib));
  ASSERT_EQ(TWRC_SUCCESS, app_->EndXfer(count));
  EXPECT_EQ(2, count);
  EXPECT_EQ(TWRC_CANCEL, app_->NativeXfer(dib));
  EXPECT_TRUE(dib.empty());
  ASSERT_EQ(TWRC_SUCCESS, app_->EndXfer(count));  // from state 7
  EXPECT_EQ(0, count);
  EXPECT_EQ(TWRC_SUCCESS, app_->Disable());
  // The fault fires once: the next batch goes through.
  ReadyToTransfer();
  EXPECT_EQ(TWRC_XFERDONE, app_->NativeXfer(dib));
}

struct MalformedCase {
  const char* kind;
  uint32_t headerSize;
  bool heightDoubled;
  uint32_t colours;
};

TEST_F(Transfers, MalformedDibDeclaresMoreThanItsBlockHolds) {
  // The header values each kind should produce: header size 0x10000000, 4096 colours, or twice the
  // height. The fields not damaged match the good page.
  const MalformedCase cases[] = {
      {"Height", 40, true, 2},
      {"ColorCount", 40, false, 4096},
      {"HeaderSize", 0x10000000, false, 2},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.kind);
    // MalformedDib=2 spoils the second page, so each case scans a good page and then the bad one
    // in two enable cycles over the same 1-inch frame.
    Open(std::string("[Faults]\r\nMalformedDib=2\r\nMalformedKind=") + c.kind + "\r\n");
    SetFrame(*app_, 0, 0, 1, 1);
    std::vector<uint8_t> good, bad;
    for (auto* dib : {&good, &bad}) {
      ReadyToTransfer();
      ASSERT_EQ(TWRC_XFERDONE, app_->NativeXfer(*dib));
      TW_UINT16 count;
      app_->EndXfer(count);
      app_->Disable();
    }
    DibView g(good), b(bad);
    ASSERT_EQ(good.size(), bad.size());  // the block is the same; its header lies
    EXPECT_EQ(40u, g.U32(0));
    EXPECT_EQ(c.headerSize, b.U32(0));
    EXPECT_EQ(c.heightDoubled ? 2 * g.Height() : g.Height(), b.Height());
    EXPECT_EQ(c.colours, b.Colours());
    app_.reset();
  }
}

// The faulty page is handed over done, in a block nobody can lock; the page
// after it comes as usual.
TEST_F(Transfers, AnUnlockablePageComesInADiscardedBlock) {
  // The raw Source call is used because NativeXfer would lock the block. Here GlobalLock must
  // return null, yet GlobalFree still releases the handle, and two of the three pages remain.
  Open("[Scanner]\r\nFeeder=1\r\nPages=3\r\n[Faults]\r\nMalformedDib=1\r\nMalformedKind=Unlockable\r\n");
  SetFrame(*app_, 0, 0, 1, 1);
  ReadyToTransfer();
  TW_UINT32 handle = 0;
  ASSERT_EQ(TWRC_XFERDONE, app_->Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle));
  HGLOBAL block = reinterpret_cast<HGLOBAL>(static_cast<UINT_PTR>(handle));
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(nullptr, GlobalLock(block));
  GlobalFree(block);
  TW_UINT16 count = 0;
  ASSERT_EQ(TWRC_SUCCESS, app_->EndXfer(count));
  EXPECT_EQ(2, count);
  std::vector<uint8_t> dib;
  ASSERT_EQ(TWRC_XFERDONE, app_->NativeXfer(dib));
  EXPECT_FALSE(dib.empty());
}

// ---- the dialog ------------------------------------------------------------------

HWND FindDialog() { return FindWindowA("VirtualScannerDialog", "Virtual Scanner"); }

// Presses Scan in the source's dialog and takes the one page it gives.
void ScanThroughDialog(TwainApp& app, HWND dialog) {
  // Posted rather than sent, so the click reaches the dialog inside WaitEvent's loop. That loop
  // hands the source each message and returns on MSG_XFERREADY.
  PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  ASSERT_EQ(MSG_XFERREADY, app.WaitEvent());
  std::vector<uint8_t> dib;
  ASSERT_EQ(TWRC_XFERDONE, app.NativeXfer(dib));
  // 9 is a sentinel that EndXfer must overwrite with 0.
  TW_UINT16 count = 9;
  ASSERT_EQ(TWRC_SUCCESS, app.EndXfer(count));
  EXPECT_EQ(0, count);
}

TEST_F(Transfers, DialogScanAndCancelCanBeDriven) {
  Open("");
  SetFrame(*app_, 0, 0, 1, 1);
  ASSERT_EQ(TWRC_SUCCESS, app_->Enable(true));
  HWND dialog = FindDialog();
  ASSERT_NE(nullptr, dialog);
  char text[32];
  GetWindowTextA(GetDlgItem(dialog, IDOK), text, sizeof text);
  EXPECT_STREQ("Scan", text);
  GetWindowTextA(GetDlgItem(dialog, IDCANCEL), text, sizeof text);
  EXPECT_STREQ("Cancel", text);
  // Nothing happens until the user acts; other messages are the application's.
  EXPECT_EQ(MSG_NULL, app_->WaitEvent(300));
  // A WM_USER message for the application's own window. The source must answer TWRC_NOTDSEVENT so
  // that the application dispatches it.
  MSG m = {app_->Window(), WM_USER, 0, 0, 0, {0, 0}};
  TW_EVENT e{&m, MSG_NULL};
  EXPECT_EQ(TWRC_NOTDSEVENT, app_->Source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &e));

  ASSERT_NO_FATAL_FAILURE(ScanThroughDialog(*app_, dialog));

  // The dialog stays up for the next page; Cancel asks to be closed.
  PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  EXPECT_EQ(MSG_CLOSEDSREQ, app_->WaitEvent());
  EXPECT_EQ(TWRC_SUCCESS, app_->Disable());
  // Disable destroys the dialog, so its handle is no longer a window.
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(Transfers, DialogClosedByItsFrameAsksToClose) {
  Open("");
  ASSERT_EQ(TWRC_SUCCESS, app_->Enable(true));
  // Closing the frame ends in MSG_CLOSEDSREQ, after which the application still disables.
  PostMessageA(FindDialog(), WM_CLOSE, 0, 0);
  EXPECT_EQ(MSG_CLOSEDSREQ, app_->WaitEvent());
  EXPECT_EQ(TWRC_SUCCESS, app_->Disable());
}

TEST_F(Transfers, ProfileAnswersTheDialogByItself) {
  // The source gives each answer itself after the profile's delay. The session is dropped after
  // each answer so that the next profile is read afresh.
  for (auto [answer, event] : {std::pair{"Scan", MSG_XFERREADY}, {"Cancel", MSG_CLOSEDSREQ}}) {
    SCOPED_TRACE(answer);
    Open(std::string("[Scanner]\r\nUIAnswer=") + answer + "\r\nUIAnswerDelay=50\r\n");
    ASSERT_EQ(TWRC_SUCCESS, app_->Enable(true));
    EXPECT_EQ(event, app_->WaitEvent());
    app_.reset();
  }
}

// A source that cannot hide its dialog is enabled all the same when asked
// to, answers TWRC_CHECKSTATUS and scans through its dialog.
TEST_F(Transfers, ADialogThatCannotBeHiddenEnablesWithCheckStatus) {
  Open("[Scanner]\r\nAlwaysShowUI=1\r\nStrictStates=1\r\n");
  SetFrame(*app_, 0, 0, 1, 1);
  ASSERT_EQ(TWRC_CHECKSTATUS, app_->Enable(false));
  HWND dialog = FindDialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(MSG_NULL, app_->WaitEvent(300)) << "no page before Scan is pressed";
  ASSERT_NO_FATAL_FAILURE(ScanThroughDialog(*app_, dialog));
  EXPECT_EQ(TWRC_SUCCESS, app_->Disable());
  // Disable also closes a dialog that was shown against ShowUI false.
  EXPECT_FALSE(IsWindow(dialog));
}

// ---- pages from files ----------------------------------------------------------------

// A 2x2 24-bit BMP: top row red, green; bottom row blue, white.
void WriteBmp(const std::string& path) {
  // Rows are bottom-up and blue, green, red: the bottom row is FF 00 00 blue and FF FF FF white;
  // the top row is 00 00 FF red and 00 FF 00 green. Each 6-byte row pads to 8.
  const uint8_t pixels[] = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,   // bottom row, padded
                            0, 0, 0xFF, 0, 0xFF, 0, 0, 0};         // top row
  std::vector<uint8_t> f(54, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  // The size field is 54 + 16 = 70. Pixels start right after the 14-byte file header and the
  // 40-byte info header.
  put(2, 54 + sizeof pixels, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 2, 4);
  put(22, 2, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  f.insert(f.end(), pixels, pixels + sizeof pixels);
  // The temporary stream is flushed and closed at the end of this statement, before Open starts
  // the source.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
}

TEST_F(Transfers, FilePagesAreStretchedOverTheGlass) {
  char dir[MAX_PATH];
  GetWindowsDirectoryA(dir, sizeof dir);
  // The file goes into the Windows directory, and the profile names it without a path.
  const std::string path = std::string(dir) + "\\vs_test_page.bmp";
  WriteBmp(path);
  Open("[Pages]\r\nSource=Files\r\nFile1=vs_test_page.bmp\r\nFile2=missing.bmp\r\n"
       "[ICAP_PIXELTYPE]\r\nDefault=2\r\n");
  ReadyToTransfer();
  std::vector<uint8_t> dib;
  ASSERT_EQ(TWRC_XFERDONE, app_->NativeXfer(dib));
  DibView v(dib);
  // At the default of 100 dpi these points fall in the four quarters of the stretched picture:
  // top-left red, top-right green, bottom-left blue, bottom-right white.
  EXPECT_EQ(0xFF0000u, AtInches(v, 2, 2, 100));
  EXPECT_EQ(0x00FF00u, AtInches(v, 6, 2, 100));
  EXPECT_EQ(0x0000FFu, AtInches(v, 2, 9, 100));
  EXPECT_EQ(0xFFFFFFu, AtInches(v, 6, 9, 100));
  TW_UINT16 count;
  ASSERT_EQ(TWRC_SUCCESS, app_->EndXfer(count));
  ASSERT_EQ(TWRC_SUCCESS, app_->Disable());
  // The second page's file is missing: that transfer fails, nothing crashes.
  ReadyToTransfer();
  EXPECT_EQ(TWRC_FAILURE, app_->NativeXfer(dib));
  EXPECT_EQ(TWCC_OPERATIONERROR, app_->SourceStatus());
  DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace vstest
