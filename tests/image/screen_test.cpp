// TPMultiImage on the screen, in a shown form: its scroll bars as
// windows, the system clipboard shared with a second process (this
// program started again with "--child"), and real key and mouse input
// through the message loop. Pixels are read back from the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/exception.h"
#include "gui/screen.h"
#include "image/multiimage.h"
#include "image/undo.h"
#include "tests/image/image_test_support.h"

namespace image {
namespace {

using namespace testing::colours;
using testing::MakeQuadrantBitmap;
using testing::PixelAt;

// The inverse of red (0xFF0000 ^ 0xFFFFFF), which is the colour an inverted rubber band outline
// shows over the all-red picture in the rubber band test.
constexpr unsigned kCyan = 0x00FFFF;
constexpr unsigned kOther[4] = {kWhite, kBlue, kGreen, kRed};

// A packed 24-bit DIB (bottom-up rows) with quadrants as MakeQuadrantBitmap.
std::vector<uint8_t> QuadrantDib(int width, int height, const unsigned (&q)[4]) {
  // Each 24-bit row is padded to a multiple of 4 bytes: width 4 gives 12 bytes, width 5 gives 15
  // rounded up to 16, width 40 gives 120.
  const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + stride * height, 0);
  // A positive height marks the rows as bottom-up. The fields are one plane, 24 bits,
  // uncompressed, image size stride × height, and no colour table.
  BITMAPINFOHEADER h{sizeof h, width, height, 1, 24, BI_RGB, DWORD(stride * height), 0, 0, 0, 0};
  std::memcpy(dib.data(), &h, sizeof h);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Rows above height / 2 take entries 0 or 1 and the rest take 2 or 3. Columns left of width
      // / 2 take the even entry. For a 4 × 4 picture, pixel (3, 3) takes entry 3.
      const unsigned c = q[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
      // Picture row y is stored at row height - 1 - y, because the block is bottom-up.
      uint8_t* p = dib.data() + sizeof h + size_t(height - 1 - y) * stride + size_t(x) * 3;
      // Colours are 0xRRGGBB, but a DIB stores each pixel as blue, green, red.
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
    }
  return dib;
}

// Fills the clipboard with one format. It returns false when the clipboard cannot be opened, for
// example while the child in "hold" mode has it open. On success the system owns the memory block.
bool PutClipboard(HWND owner, UINT format, const std::vector<uint8_t>& data) {
  if (!::OpenClipboard(owner)) return false;
  ::EmptyClipboard();
  HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, data.size());
  std::memcpy(::GlobalLock(mem), data.data(), data.size());
  ::GlobalUnlock(mem);
  const bool ok = ::SetClipboardData(format, mem) != nullptr;
  // Only a block the clipboard refused is still this program's to free.
  if (!ok) ::GlobalFree(mem);
  ::CloseClipboard();
  return ok;
}

// What a CF_DIB on the clipboard shows: size and two corner colours.
struct ClipDib {
  bool present = false;
  int width = 0, height = 0;
  unsigned topLeft = 0, bottomRight = 0;
  // Gives "width height topLeft bottomRight" with the colours in six hex digits, or "none" when no
  // DIB was found. The parent compares this text directly and the child writes it to a file.
  std::string Text() const {
    char s[64];
    std::snprintf(s, sizeof s, "%d %d %06x %06x", width, height, topLeft, bottomRight);
    return present ? s : "none";
  }
};

// Finds the pixel bits behind the header, the optional masks and the colour table. It converts
// them with SetDIBits into a 32-bit bitmap, so that PixelAt can read two corners whatever the
// DIB's depth or row order.
ClipDib ReadClipboardDib(HWND owner) {
  ClipDib r;
  if (!::OpenClipboard(owner)) return r;
  if (HANDLE h = ::GetClipboardData(CF_DIB)) {
    auto* info = static_cast<BITMAPINFO*>(::GlobalLock(h));
    const BITMAPINFOHEADER& bh = info->bmiHeader;
    // Entries in the colour table: biClrUsed if set, otherwise 2^bits for 8 bits or fewer (256
    // entries, 1024 bytes, for 8 bits), otherwise none.
    const DWORD colours = bh.biClrUsed ? bh.biClrUsed : (bh.biBitCount <= 8 ? 1u << bh.biBitCount : 0);
    // Three DWORD masks follow only a 40-byte header with BI_BITFIELDS. Larger headers hold their
    // masks inside.
    const size_t masks = bh.biCompression == BI_BITFIELDS && bh.biSize == 40 ? 12 : 0;
    const auto* bits = reinterpret_cast<const uint8_t*>(info) + bh.biSize + masks + colours * 4;
    r.width = bh.biWidth;
    // A negative height marks a top-down DIB. The size reported is the absolute value either way.
    r.height = bh.biHeight < 0 ? -bh.biHeight : bh.biHeight;
    // A blank 32-bit bitmap of the DIB's size, used only as the target of the conversion.
    HBITMAP copy = MakeQuadrantBitmap(32, r.width, r.height, {0, 0, 0, 0});
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SetDIBits(dc, copy, 0, UINT(r.height), bits, info, DIB_RGB_COLORS);
    ::DeleteDC(dc);
    ::GlobalUnlock(h);
    // After SetDIBits, (0, 0) is the top-left pixel whether the source was bottom-up or top-down.
    r.topLeft = PixelAt(copy, 0, 0);
    r.bottomRight = PixelAt(copy, r.width - 1, r.height - 1);
    ::DeleteObject(copy);
    r.present = true;
  }
  ::CloseClipboard();
  return r;
}


// Handles messages until done() holds or about 10 s went by.
bool PumpUntil(const std::function<bool()>& done) {
  // 500 rounds of 20 ms give the roughly 10 s limit.
  for (int i = 0; i < 500; ++i) {
    gui::App().ProcessMessages();
    if (done()) return true;
    ::Sleep(20);
  }
  // One last round, so a condition met during the final sleep still counts.
  gui::App().ProcessMessages();
  return done();
}

// This program started again as a second process: `mode` runs in
// ImageTestChild below; it says when it is ready and ends when told.
class ChildProcess {
 public:
  // Both events are named from this process id and a running serial, so several children, or
  // several test runs, never share an event. The child receives "--child", the mode, both event
  // names and the output path as argv[1] to argv[5].
  explicit ChildProcess(const std::string& mode, const std::string& out = "-") {
    static int serial = 0;
    const std::string stem = "TrevalexImageChild" + std::to_string(::GetCurrentProcessId()) + "_" +
                             std::to_string(++serial);
    // Manual-reset and initially unset: once the child sets an event it stays set, so polling with
    // a zero timeout cannot miss it.
    ready_ = ::CreateEventA(nullptr, TRUE, FALSE, (stem + "_ready").c_str());
    done_ = ::CreateEventA(nullptr, TRUE, FALSE, (stem + "_done").c_str());
    char exe[MAX_PATH];
    ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string command = std::string("\"") + exe + "\" --child " + mode + " " + stem + "_ready " + stem +
                          "_done " + out;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // started_ stays false when the process cannot be started; Ready then fails at once instead of
    // waiting.
    started_ = ::CreateProcessA(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_);
  }
  // Sets done first, so a child blocked in its wait loop returns. It then waits up to 30 s for the
  // child to end before closing the handles.
  ~ChildProcess() {
    ::SetEvent(done_);
    if (started_) {
      ::WaitForSingleObject(pi_.hProcess, 30000);
      ::CloseHandle(pi_.hProcess);
      ::CloseHandle(pi_.hThread);
    }
    ::CloseHandle(ready_);
    ::CloseHandle(done_);
  }
  // Waits (handling this program's messages) until the child is ready.
  bool Ready() {
    // Polls the ready event while this program's messages go on being handled, so its windows keep
    // answering while the child works with the clipboard.
    return started_ && PumpUntil([this] { return ::WaitForSingleObject(ready_, 0) == WAIT_OBJECT_0; });
  }
  // Waits for the child to end; its exit code.
  DWORD Finish() {
    ::SetEvent(done_);
    DWORD code = 999;
    // If the child has not ended within about 10 s, the exit code read next is STILL_ACTIVE, which
    // fails any check for 0.
    PumpUntil([this] { return ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0; });
    ::GetExitCodeProcess(pi_.hProcess, &code);
    return code;
  }

 private:
  // Event handles shared with the child by name; both are closed only in the destructor.
  HANDLE ready_ = nullptr, done_ = nullptr;
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

// A shown form with one visible image control at (left, top) and handlers
// for the events a form file binds.
class TScreenForm : public gui::Form {
 public:
  // The class name given here matches the type named in the form text built by Make.
  TScreenForm() : Form("TScreenForm") {}
  std::vector<std::string> bands, areas;
  // Records each rubber band as "button shift x y xx yy". A left-button band from anchor (10, 10)
  // to corner (42, 26) with no shift key reads "0 0 10 10 42 26".
  void ImageRubberband(gui::Object*, gui::MouseButton b, gui::ShiftState shift, int x, int y, int xx, int yy) {
    bands.push_back(std::to_string(int(b)) + " " + std::to_string(shift) + " " + std::to_string(x) + " " +
                    std::to_string(y) + " " + std::to_string(xx) + " " + std::to_string(yy));
  }
  // Records each reported paint area as "x y xx yy", in the control's client coordinates.
  void ImagePaintArea(gui::Object*, int x, int y, int xx, int yy) {
    areas.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(xx) + " " + std::to_string(yy));
  }

 protected:
  // The names added here are the strings the form text gives to OnRubberband and OnPaintArea, so
  // the loader can bind both events to these methods.
  void BindHandlers(gui::HandlerTable& t) override {
    t.Add("ImageRubberband", this, &TScreenForm::ImageRubberband);
    t.Add("ImagePaintArea", this, &TScreenForm::ImagePaintArea);
  }
};

class Screen : public testing::StandInTest {
 protected:
  // A control of width x height at (left, top) of a shown form, white,
  // holding a quadrant bitmap, with the keyboard focus.
  TPMultiImage* Make(int width, int height, int bitmapWidth, int bitmapHeight, int left = 0, int top = 0) {
    // A borderless form at the screen's origin with a 400 × 300 client area. The control's
    // position and size come from the arguments, so client coordinates map to fixed screen points
    // for the mouse tests.
    const std::string text =
        "object ScreenForm: TScreenForm\n"
        "  Left = 0\n  Top = 0\n  BorderStyle = bsNone\n"
        "  ClientWidth = 400\n  ClientHeight = 300\n"
        "  object PMultiImage1: TPMultiImage\n"
        "    Left = " + std::to_string(left) + "\n    Top = " + std::to_string(top) + "\n"
        "    Width = " + std::to_string(width) + "\n    Height = " + std::to_string(height) + "\n"
        "    Color = clWhite\n"
        "    OnRubberband = ImageRubberband\n"
        "    OnPaintArea = ImagePaintArea\n"
        "  end\nend\n";
    form_ = gui::App().CreateFormFromText<TScreenForm>(text);
    image_ = form_->Find<TPMultiImage>("PMultiImage1");
    // A bitmap width of 0 leaves the control without a picture, for tests that set their own.
    if (bitmapWidth > 0) image_->Picture().SetHandle(MakeQuadrantBitmap(24, bitmapWidth, bitmapHeight, kQuadrants));
    form_->Show();
    ::SetForegroundWindow(form_->Handle());
    image_->SetFocus();
    // Lets the first paint finish before any pixel is read back.
    Settle();
    return image_;
  }
  // Five rounds of message handling, each with a forced paint and a 10 ms pause, so queued
  // repaints and layout messages have been handled.
  void Settle() {
    for (int i = 0; i < 5; ++i) {
      gui::App().ProcessMessages();
      ::UpdateWindow(form_->Handle());
      ::Sleep(10);
    }
  }
  // The control's pixels as the window shows them (GetDC and BitBlt).
  unsigned ScreenAt(int x, int y) { return testing::WindowCapture(image_).At(x, y); }
  // Where a part of the control lies, in the control's client coordinates.
  static RECT BoundsOf(gui::Control& part) {
    RECT r{};
    // A part that has no window, or is hidden, gives an all-zero rectangle, which the tests read
    // as width 0.
    if (!part.Handle() || !::IsWindowVisible(part.Handle())) return r;
    ::GetWindowRect(part.Handle(), &r);
    ::MapWindowPoints(nullptr, ::GetParent(part.Handle()), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Reads the range from the system scroll bar itself, so the test checks what the window holds.
  static int BarMax(gui::ScrollBar& bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    ::GetScrollInfo(bar.Handle(), SB_CTL, &si);
    return si.nMax;
  }
  std::string AnnoLog() { return testing::AnnoLog(image_); }

  // Real input through the system, then the message loop.
  static void Keys(std::initializer_list<WORD> chord) {
    // Keys go down in the order given and come up in reverse. For Ctrl+C that is Ctrl down, C
    // down, C up, Ctrl up, so the modifiers are held while the key is struck.
    std::vector<INPUT> in;
    for (WORD vk : chord) {
      INPUT i{};
      i.type = INPUT_KEYBOARD;
      i.ki.wVk = vk;
      // Insert and Delete are flagged as extended keys, so they arrive as the navigation keys and
      // not as the numeric keypad keys.
      if (vk == VK_INSERT || vk == VK_DELETE) i.ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
      in.push_back(i);
    }
    for (auto it = chord.end(); it != chord.begin();) {
      INPUT i{};
      i.type = INPUT_KEYBOARD;
      i.ki.wVk = *--it;
      i.ki.dwFlags = KEYEVENTF_KEYUP | ((*it == VK_INSERT || *it == VK_DELETE) ? KEYEVENTF_EXTENDEDKEY : 0);
      in.push_back(i);
    }
    ::SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
  }
  // Moves the mouse to (x, y) of the control's client area.
  void MouseTo(int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(image_->Handle(), &p);
    const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT i{};
    i.type = INPUT_MOUSE;
    // Absolute mouse coordinates run from 0 to 65535 across the primary screen, and adding w / 2
    // rounds to the nearest step. With w = 1920 and x = 960: (62914560 + 960) / 1920 = 32768.
    i.mi.dx = LONG((p.x * 65536LL + w / 2) / w);
    i.mi.dy = LONG((p.y * 65536LL + h / 2) / h);
    i.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &i, sizeof i);
    // Waits until the cursor has actually arrived, so the button events that follow land at that
    // point.
    PumpUntil([&] {
      POINT now{};
      ::GetCursorPos(&now);
      return now.x == p.x && now.y == p.y;
    });
    Settle();
  }
  void Button(DWORD flags) {
    // A button event without a position: it acts where the cursor already is.
    INPUT i{};
    i.type = INPUT_MOUSE;
    i.mi.dwFlags = flags;
    ::SendInput(1, &i, sizeof i);
    Settle();
  }

  TScreenForm* form_ = nullptr;
  TPMultiImage* image_ = nullptr;
};

// --- scroll bars ------------------------------------------------------------------------

TEST_F(Screen, ScrollBarsTakeThePlacesAndRangesOfTheLayout) {
  // At zoom 1 a 400 × 300 picture overflows a 200 × 200 control in both directions, so both
  // 12-pixel bars are shown.
  TPMultiImage* image = Make(200, 200, 400, 300);
  const RECT vert = BoundsOf(image->VertBar()), horz = BoundsOf(image->HorzBar());
  const RECT corner = BoundsOf(image->CornerPanel());
  EXPECT_EQ(vert.left, 188);
  EXPECT_EQ(vert.top, 1);
  EXPECT_EQ(vert.right - vert.left, 12);
  EXPECT_EQ(vert.bottom - vert.top, 187);
  EXPECT_EQ(horz.left, 1);
  EXPECT_EQ(horz.top, 188);
  EXPECT_EQ(horz.right - horz.left, 187);
  EXPECT_EQ(corner.left, 188);
  EXPECT_EQ(corner.top, 188);
  EXPECT_EQ(corner.right - corner.left, 12);
  // 212 = 400 - 188 and 112 = 300 - 188: the picture's size less the area beside the bars.
  EXPECT_EQ(BarMax(image->HorzBar()), 212);
  EXPECT_EQ(BarMax(image->VertBar()), 112);
  // The bars take the control's TabStop.
  EXPECT_TRUE(image->VertBar().TabStop());
  // TabStop reaches the bars only through a new layout, hence the explicit LayoutScrollBars.
  image->SetTabStop(false);
  image->LayoutScrollBars();
  EXPECT_FALSE(image->VertBar().TabStop());
  EXPECT_FALSE(image->HorzBar().TabStop());
  // A wider bar repaints with the new strip at once.
  image->SetScrollbarWidth(20);
  // The bar now starts at 200 - 20 = 180, and the horizontal range grows to 400 - 180 = 220.
  EXPECT_EQ(BoundsOf(image->VertBar()).left, 180);
  EXPECT_EQ(BarMax(image->HorzBar()), 220);
}

TEST_F(Screen, AScrollMessageMovesTheViewAndItsPixels) {
  TPMultiImage* image = Make(200, 200, 400, 300);
  // Unscrolled, screen column 150 is picture column 150, inside the red top-left quadrant of the
  // 400-wide picture.
  EXPECT_EQ(ScreenAt(150, 5), kRed);
  const LPARAM bar = reinterpret_cast<LPARAM>(image->HorzBar().Handle());
  ::SendMessageW(image->Handle(), WM_HSCROLL, SB_PAGEDOWN, bar);  // 25 at a time
  ::SendMessageW(image->Handle(), WM_HSCROLL, SB_PAGEDOWN, bar);
  Settle();
  EXPECT_EQ(image->HorzBar().Position(), 50);
  EXPECT_EQ(image->ScrollX, 50);
  // Picture column 200 (red to green) now stands at 150.
  EXPECT_EQ(ScreenAt(148, 5), kRed);
  EXPECT_EQ(ScreenAt(152, 5), kGreen);
  ::SendMessageW(image->Handle(), WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(image->VertBar().Handle()));
  Settle();
  // SB_BOTTOM goes to the vertical maximum, 300 - 188 = 112.
  EXPECT_EQ(image->ScrollY, 112);
  // Screen row 186 now shows picture row 298, and screen column 152 shows picture column 202: the
  // black bottom-right quadrant.
  EXPECT_EQ(ScreenAt(152, 186), kBlack);  // the last rows, right above the bar
}

TEST_F(Screen, StretchRatioAndScrollingOffHideTheBars) {
  TPMultiImage* image = Make(200, 200, 400, 300);
  ASSERT_TRUE(::IsWindowVisible(image->VertBar().Handle()));
  image->SetStretchRatio(true);
  Settle();
  EXPECT_EQ(image->VertBar().Left(), -1);  // bounds -1: out of sight
  EXPECT_LE(image->VertBar().Width(), 0);
  EXPECT_EQ(BoundsOf(image->HorzBar()).right - BoundsOf(image->HorzBar()).left, 0);
  // Fitted at zoom 0.5, the picture is 200 × 150. Row 145 lies inside its black quarter, and row
  // 195 lies below it on the white background.
  EXPECT_EQ(ScreenAt(195, 145), kBlack);  // the whole picture, fitted
  EXPECT_EQ(ScreenAt(195, 195), kWhite);
  image->SetStretchRatio(false);
  Settle();
  EXPECT_EQ(image->VertBar().Width(), 12);
  // With scrolling off, the bars are hidden, as with StretchRatio, and also disabled.
  image->SetScrolling(false);
  Settle();
  EXPECT_LE(image->VertBar().Width(), 0);
  EXPECT_FALSE(image->VertBar().Enabled());
  EXPECT_FALSE(image->CornerPanel().Enabled());
  // Each write of StretchRatio and Center tells the notify window.
  testing::TakeNotifications(image);
  image->SetStretchRatio(false);
  image->SetCenter(false);
  image->SetEditAnnotat(false);
  // Each write counts even though every value written is unchanged.
  EXPECT_EQ(testing::TakeNotifications(image), 3);
}

TEST_F(Screen, PaintDrawsTheAnnotationsAndReportsTheArea) {
  TPMultiImage* image = Make(200, 200, 400, 300);
  using SetProc = void(WINAPI*)(int32_t);
  // Calls the annotation library's export by name with the WINAPI convention, so that it marks the
  // first picture pixel.
  reinterpret_cast<SetProc>(::GetProcAddress(image->AnnoLib(), "FakeAnnoSetMarked"))(1);
  image->Invalidate();
  Settle();
  // 0x123456 is the colour the check expects for the marked annotation's first pixel.
  EXPECT_EQ(ScreenAt(2, 2), 0x123456u);  // the annotation over the picture's first pixel
  image->ScrollX = 10;
  image->Repaint();
  // With ScrollX 10, screen (2, 2) shows picture column 12, which is red.
  EXPECT_EQ(ScreenAt(2, 2), kRed);  // scrolled away with the picture
  // Unmarks again, so later paints draw no annotation.
  reinterpret_cast<SetProc>(::GetProcAddress(image->AnnoLib(), "FakeAnnoSetMarked"))(0);
  ASSERT_FALSE(form_->areas.empty());
  // The last reported area is the 188 × 188 area beside the bars.
  EXPECT_EQ(form_->areas.back(), "0 0 188 188");
}

// --- clipboard --------------------------------------------------------------------------

TEST_F(Screen, CopyReachesAnotherProgramAndItsPictureIsPasted) {
  // A 60 × 40 picture of the standard quadrants is copied, then read by a second process that
  // writes what it saw to a file.
  TPMultiImage* image = Make(200, 200, 60, 40);
  image->CopyToClipboard();
  const std::string out = testing::OutputFolder("clipboard") + "\\read.txt";
  {
    // The inner scope ends the reader before the file is opened. The child writes the file and
    // closes it before it signals ready.
    ChildProcess reader("read-dib", out);
    ASSERT_TRUE(reader.Ready());
    EXPECT_EQ(reader.Finish(), 0u);
  }
  std::ifstream in(out);
  std::string seen;
  std::getline(in, seen);
  // Top-left red and bottom-right black, the control's own picture seen from the other process.
  EXPECT_EQ(seen, "60 40 ff0000 000000");

  // The other way: another program's DIB comes in, the old picture goes
  // to the undo ring, and StretchRatio fits the new one.
  ClearUndoRing();
  image->SetStretchRatio(true);
  // The writer puts a 40 × 20 kOther DIB on the clipboard, then keeps running until the test ends.
  ChildProcess writer("put-dib");
  ASSERT_TRUE(writer.Ready());
  ASSERT_TRUE(image->PasteFromClipboard());
  EXPECT_EQ(image->Picture().Width(), 40);
  EXPECT_EQ(image->Picture().Height(), 20);
  EXPECT_EQ(PixelAt(image->Picture().Handle(), 0, 0), kWhite);
  EXPECT_EQ(PixelAt(image->Picture().Handle(), 39, 19), kRed);
  // Fit zoom = min(200 / 40, 200 / 20) = min(5, 10) = 5.
  EXPECT_DOUBLE_EQ(image->ZoomFactor, 5.0);
  ASSERT_NE(UndoBitmap(0), nullptr);
  // The one undo entry is the replaced picture, whose top-left pixel is red.
  EXPECT_EQ(PixelAt(UndoBitmap(0)->Handle(), 0, 0), kRed);
  EXPECT_EQ(UndoBitmap(1), nullptr);
}

TEST_F(Screen, APasteEndsAMessageAnimationAndGivesTheControlItsOwnColourBack) {
  TPMultiImage* image = Make(200, 200, 60, 40);
  // Copies first, so the paste below brings in the 60-wide picture.
  image->CopyToClipboard();
  const std::string file = testing::OutputFolder("clipboard") + "\\news.scm";
  // The message file's background field gives the control the 0x00FF00 colour checked below while
  // the animation runs.
  std::ofstream(file, std::ios::binary)
      << "/fc|0/fh|-12/fn|Arial/bc|$00FF00/sp|0/sm|Paste over me/eo|";
  image->SetImageName(file);
  ASSERT_TRUE(image->MessageAnimationRunning());
  ASSERT_EQ(image->GetColor(), 0x00FF00);
  ASSERT_TRUE(image->PasteFromClipboard());
  EXPECT_FALSE(image->MessageAnimationRunning());
  EXPECT_EQ(image->GetColor(), gui::clWhite);
  EXPECT_EQ(image->Picture().Width(), 60);
}

TEST_F(Screen, AMetafileOnlyClipboardIsPlayedIntoABitmap) {
  // The child puts only an enhanced metafile on the clipboard; no DIB is offered.
  TPMultiImage* image = Make(200, 200, 60, 40);
  ChildProcess writer("put-emf");
  ASSERT_TRUE(writer.Ready());
  ASSERT_TRUE(image->PasteFromClipboard());
  EXPECT_EQ(image->Picture().Kind(), GraphicKind::Bitmap);
  // (5, 5) lies inside the blue square the metafile draws, so the metafile was played into the
  // bitmap.
  EXPECT_EQ(PixelAt(image->Picture().Handle(), 5, 5), kBlue);
}

TEST_F(Screen, AHeldClipboardIsReportedAndChangesNothing) {
  TPMultiImage* image = Make(200, 200, 60, 40);
  HBITMAP before = image->Picture().Handle();
  ClearUndoRing();
  // The holder keeps the clipboard open, so every OpenClipboard in this process fails until the
  // holder ends.
  ChildProcess holder("hold");
  ASSERT_TRUE(holder.Ready());
  // Runs cut and copy through the same check with a member-function pointer.
  for (auto op : {&TPMultiImage::CutToClipboard, &TPMultiImage::CopyToClipboard}) {
    try {
      (image->*op)();
      ADD_FAILURE() << "no error";
    } catch (const gui::Exception& e) {
      EXPECT_STREQ(e.what(), "Cannot open clipboard");
    }
  }
  // A failed paste leaves both the picture and the undo ring untouched.
  EXPECT_THROW(image->PasteFromClipboard(), gui::Exception);
  EXPECT_EQ(image->Picture().Handle(), before);
  EXPECT_EQ(UndoBitmap(0), nullptr);
  // Through the window message the user sees it in an error box.
  testing::BoxRecorder boxes;
  ::SendMessageW(image->Handle(), WM_CUT, 0, 0);
  // Exactly one error box, and no exception escapes the window message.
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Cannot open clipboard");
  EXPECT_EQ(image->Picture().Handle(), before);
}

TEST_F(Screen, EmptyOrDamagedClipboardPastesNothing) {
  TPMultiImage* image = Make(200, 200, 60, 40);
  HBITMAP before = image->Picture().Handle();
  ClearUndoRing();
  // Empty.
  ASSERT_TRUE(::OpenClipboard(form_->Handle()));
  ::EmptyClipboard();
  ::CloseClipboard();
  // With nothing on the clipboard, the paste returns false without an exception.
  EXPECT_FALSE(image->PasteFromClipboard());
  // A header that promises 1000 x 1000 pixels in a block of 100 bytes.
  std::vector<uint8_t> damaged = QuadrantDib(4, 4, kOther);
  // The header now claims far more pixels than the 100-byte block holds, so a paste must refuse
  // it.
  reinterpret_cast<BITMAPINFOHEADER*>(damaged.data())->biWidth = 1000;
  reinterpret_cast<BITMAPINFOHEADER*>(damaged.data())->biHeight = 1000;
  damaged.resize(100);
  ASSERT_TRUE(PutClipboard(form_->Handle(), CF_DIB, damaged));
  EXPECT_FALSE(image->PasteFromClipboard());
  ::SendMessageW(image->Handle(), WM_PASTE, 0, 0);
  // Neither the call nor the message changed the picture or added an undo entry.
  EXPECT_EQ(image->Picture().Handle(), before);
  EXPECT_EQ(UndoBitmap(0), nullptr);
  // An 8-bit DIB with its colour table comes in with its depth and colours.
  struct {
    BITMAPINFOHEADER h;
    // Entry 0 is {blue 0, green 0, red FF}, which is red; entry 1 is blue.
    RGBQUAD table[2];
    // Each 2-pixel row is padded to 4 bytes. Stored bottom-up, the first row {1, 1} is the bottom
    // row (blue) and the second row {0, 0} is the top row (red).
    uint8_t rows[2][4];
  } indexed{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 8, BI_RGB, 8, 0, 0, 2, 0},
            {{0, 0, 0xFF, 0}, {0xFF, 0, 0, 0}},
            {{1, 1, 0, 0}, {0, 0, 0, 0}}};
  std::vector<uint8_t> block(sizeof indexed);
  std::memcpy(block.data(), &indexed, sizeof indexed);
  ASSERT_TRUE(PutClipboard(form_->Handle(), CF_DIB, block));
  ASSERT_TRUE(image->PasteFromClipboard());
  EXPECT_EQ(image->Picture().BitsPerPixel(), 8);
  EXPECT_EQ(PixelAt(image->Picture().Handle(), 0, 0), kRed);   // top row: index 0
  EXPECT_EQ(PixelAt(image->Picture().Handle(), 0, 1), kBlue);  // bottom row: index 1
}

TEST_F(Screen, APasteWithoutMemoryForThePictureSaysSoAndChangesNothing) {
  // A run-length 8-bit DIB of a few bytes that unpacks into a picture of
  // 2 GB: no room for it in this program.
  struct {
    // The header claims 46336 × 46340 pixels at 8 bits, which is 2,147,210,240 bytes. The rows
    // need no padding because 46336 is a multiple of 4.
    BITMAPINFOHEADER h;
    RGBQUAD table[2];
    uint8_t rle[2];
  } huge{{sizeof(BITMAPINFOHEADER), 46336, 46340, 1, 8, BI_RLE8, 2, 0, 0, 2, 0},
         {{0, 0, 0xFF, 0}, {0xFF, 0, 0, 0}},
         {0, 1}};  // end of the picture
  std::vector<uint8_t> block(sizeof huge);
  std::memcpy(block.data(), &huge, sizeof huge);
  TPMultiImage* image = Make(200, 200, 60, 40);
  HBITMAP before = image->Picture().Handle();
  ClearUndoRing();
  ASSERT_TRUE(PutClipboard(form_->Handle(), CF_DIB, block));
  try {
    image->PasteFromClipboard();
    ADD_FAILURE() << "no error";
  } catch (const gui::Exception& e) {
    // The exception names the cause; the message path below shows the same text in a box.
    EXPECT_STREQ(e.what(), "The picture on the clipboard cannot be pasted: not enough memory.");
  }
  // Through the window message the user sees it in an error box.
  testing::BoxRecorder boxes;
  ::SendMessageW(image->Handle(), WM_PASTE, 0, 0);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "The picture on the clipboard cannot be pasted: not enough memory.");
  EXPECT_EQ(image->Picture().Handle(), before);
  EXPECT_EQ(UndoBitmap(0), nullptr);
}

TEST_F(Screen, ACopyWithoutAWindowLeavesTheClipboardAsItWas) {
  // The form exists only to give the clipboard an owner window; the control is left without a
  // picture.
  Make(200, 200, 0, 0);
  ASSERT_TRUE(PutClipboard(form_->Handle(), CF_DIB, QuadrantDib(4, 4, kOther)));
  const std::string before = ReadClipboardDib(form_->Handle()).Text();
  ASSERT_EQ(before, "4 4 ffffff ff0000");
  // A control that was never given a window, so it has no owner for the clipboard.
  TPMultiImage windowless;
  ASSERT_FALSE(windowless.HandleAllocated());
  windowless.Picture().SetHandle(MakeQuadrantBitmap(24, 10, 10, kQuadrants));
  for (auto op : {&TPMultiImage::CopyToClipboard, &TPMultiImage::CutToClipboard}) {
    EXPECT_THROW((windowless.*op)(), gui::Exception);
    // The clipboard still reads "4 4 ffffff ff0000" after both failed calls.
    EXPECT_EQ(ReadClipboardDib(form_->Handle()).Text(), before);
  }
  EXPECT_FALSE(windowless.Picture().Empty());  // the cut kept it
}

TEST_F(Screen, CutPutsThePictureOnTheClipboardAndOneEntryInTheUndoRing) {
  TPMultiImage* image = Make(200, 200, 60, 40);
  ClearUndoRing();
  image->CutToClipboard();
  // A cut empties the picture, puts it on the clipboard, and keeps one copy in the undo ring.
  EXPECT_TRUE(image->Picture().Empty());
  EXPECT_EQ(ReadClipboardDib(form_->Handle()).Text(), "60 40 ff0000 000000");
  ASSERT_NE(UndoBitmap(0), nullptr);
  EXPECT_EQ(PixelAt(UndoBitmap(0)->Handle(), 0, 0), kRed);
  EXPECT_EQ(UndoBitmap(1), nullptr);
  // Copy and cut on an empty control leave the clipboard alone.
  const DWORD sequence = ::GetClipboardSequenceNumber();
  image->CopyToClipboard();
  image->CutToClipboard();
  EXPECT_EQ(::GetClipboardSequenceNumber(), sequence);
  EXPECT_EQ(UndoBitmap(1), nullptr);
  // Without ILUndo nothing is kept.
  image->Picture().SetHandle(MakeQuadrantBitmap(24, 10, 10, kOther));
  // With ILUndo off, the cut still reaches the clipboard but adds no undo entry.
  image->ILUndo = false;
  image->CutToClipboard();
  EXPECT_EQ(UndoBitmap(1), nullptr);
  EXPECT_EQ(ReadClipboardDib(form_->Handle()).Text(), "10 10 ffffff ff0000");
}

// --- keys ---------------------------------------------------------------------------------

TEST_F(Screen, ClipboardKeysThroughTheMessageLoop) {
  // Each key chord is mapped to the clipboard operation it must trigger through real input.
  enum Op { Copy, Cut, Paste };
  struct Case { const char* name; std::vector<WORD> keys; Op op; };
  const Case cases[] = {
      {"Ctrl+C", {VK_CONTROL, 'C'}, Copy},          {"Ctrl+Insert", {VK_CONTROL, VK_INSERT}, Copy},
      {"Ctrl+X", {VK_CONTROL, 'X'}, Cut},           {"Shift+Delete", {VK_SHIFT, VK_DELETE}, Cut},
      {"Ctrl+V", {VK_CONTROL, 'V'}, Paste},         {"Shift+Insert", {VK_SHIFT, VK_INSERT}, Paste},
      {"Shift+Ctrl+Insert", {VK_SHIFT, VK_CONTROL, VK_INSERT}, Paste},
  };
  TPMultiImage* image = Make(200, 200, 60, 40);
  for (const Case& c : cases) {
    // Restores the picture each round, since a cut empties it and a paste replaces it.
    image->Picture().SetHandle(MakeQuadrantBitmap(24, 60, 40, kQuadrants));
    // A fresh 40 × 20 DIB on the clipboard, so a paste shows as width 40.
    ASSERT_TRUE(PutClipboard(form_->Handle(), CF_DIB, QuadrantDib(40, 20, kOther))) << c.name;
    image->SetFocus();
    Settle();
    const DWORD sequence = ::GetClipboardSequenceNumber();
    std::vector<WORD> keys = c.keys;
    // Keys takes an initializer list, so the chord is unpacked by its length: two keys or three.
    switch (keys.size()) {
      case 2: Keys({keys[0], keys[1]}); break;
      default: Keys({keys[0], keys[1], keys[2]}); break;
    }
    // A paste is seen by the new width. A copy or cut is seen by a change of the clipboard
    // sequence number.
    const bool acted = PumpUntil([&] {
      return c.op == Paste ? image->Picture().Width() == 40 : ::GetClipboardSequenceNumber() != sequence;
    });
    ASSERT_TRUE(acted) << c.name;
    Settle();
    const std::string clip = ReadClipboardDib(form_->Handle()).Text();
    switch (c.op) {
      case Copy:
        EXPECT_EQ(clip, "60 40 ff0000 000000") << c.name;
        EXPECT_EQ(image->Picture().Width(), 60) << c.name;
        break;
      case Cut:
        EXPECT_EQ(clip, "60 40 ff0000 000000") << c.name;
        EXPECT_TRUE(image->Picture().Empty()) << c.name;
        break;
      case Paste:
        // A paste reads the clipboard and leaves it unchanged.
        EXPECT_EQ(clip, "40 20 ffffff ff0000") << c.name;
        EXPECT_EQ(PixelAt(image->Picture().Handle(), 0, 0), kWhite) << c.name;
        break;
    }
  }
}

// --- mouse ------------------------------------------------------------------------------

TEST_F(Screen, RubberBandOutlineAppearsAndGoesAndReportsTheBand) {
  TPMultiImage* image = Make(200, 100, 0, 0);
  // A red picture that fills the 200 × 100 control, so the inverted outline shows as cyan.
  image->Picture().SetHandle(MakeQuadrantBitmap(24, 200, 100, {kRed, kRed, kRed, kRed}));
  image->AllowRubberBand = true;
  Settle();
  MouseTo(10, 10);
  Button(MOUSEEVENTF_LEFTDOWN);
  MouseTo(40, 30);
  // Corner (42, 26): a band of the control's proportions, drawn inverted.
  EXPECT_EQ(ScreenAt(10, 18), kCyan);
  EXPECT_EQ(ScreenAt(42, 18), kCyan);
  EXPECT_EQ(ScreenAt(26, 26), kCyan);
  EXPECT_EQ(ScreenAt(26, 18), kRed);  // inside stays
  Button(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(ScreenAt(10, 18), kRed);
  EXPECT_EQ(ScreenAt(26, 26), kRed);
  ASSERT_EQ(form_->bands.size(), 1u);
  // Left button, no shift key, the anchor, and the corner kept at the control's 2:1 proportions.
  EXPECT_EQ(form_->bands[0], "0 0 10 10 42 26");
  // The right button draws nothing while the band is the left one's.
  MouseTo(50, 50);
  Button(MOUSEEVENTF_RIGHTDOWN);
  MouseTo(80, 60);
  Button(MOUSEEVENTF_RIGHTUP);
  // The right-button drag added no band.
  EXPECT_EQ(form_->bands.size(), 1u);
}

TEST_F(Screen, GrabHandPansAndGivesTheCursorBack) {
  TPMultiImage* image = Make(200, 200, 400, 300);
  // The test reads cursor number 5 as the grab hand.
  HCURSOR grab = gui::Screen().CursorHandle(5);
  ASSERT_NE(grab, nullptr);
  MouseTo(100, 100);
  Button(MOUSEEVENTF_LEFTDOWN);
  EXPECT_TRUE(image->Panning());
  EXPECT_EQ(image->Cursor(), 5);
  EXPECT_EQ(::GetCursor(), grab);
  MouseTo(60, 70);
  // The drag moved the mouse by (-40, -30), and the view moves the other way, by (+40, +30).
  EXPECT_EQ(image->ScrollX, 40);
  EXPECT_EQ(image->ScrollY, 30);
  // With ScrollX 40, screen 158 shows picture column 198, still red; screen 162 shows column 202,
  // green.
  EXPECT_EQ(ScreenAt(158, 5), kRed);  // picture column 198
  EXPECT_EQ(ScreenAt(162, 5), kGreen);
  Button(MOUSEEVENTF_LEFTUP);
  EXPECT_FALSE(image->Panning());
  EXPECT_EQ(image->Cursor(), gui::crDefault);
  EXPECT_NE(::GetCursor(), grab);

  // A plain click on a picture that fits starts no pan and puts back no
  // cursor saved by an earlier pan.
  image->Picture().SetHandle(MakeQuadrantBitmap(24, 100, 100, kQuadrants));
  image->SetCursor(gui::crCross);
  MouseTo(50, 50);
  Button(MOUSEEVENTF_LEFTDOWN);
  EXPECT_FALSE(image->Panning());
  Button(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(image->Cursor(), gui::crCross);
  EXPECT_NE(::GetCursor(), grab);
}

TEST_F(Screen, AnnotationEditingGetsTheMouseWithSixteenBitCoordinates) {
  // The control sits at (50, 20) on the form, so client x = -10 is still over the form, left of
  // the control.
  TPMultiImage* image = Make(200, 200, 400, 300, 50, 20);
  image->SetEditAnnotat(true);
  MouseTo(20, 25);
  AnnoLog();
  Button(MOUSEEVENTF_LEFTDOWN);
  // The button is still down, so the captured mouse keeps reporting to the control outside its
  // bounds.
  MouseTo(-10, 25);  // left of the control, the mouse captured
  Button(MOUSEEVENTF_LEFTUP);
  const std::string log = AnnoLog();
  // The log must show the press point and both later records at x = -10, with the sign kept
  // through the 16-bit packing.
  EXPECT_NE(log.find("Mouse 513 0 20 25;"), std::string::npos) << log;
  EXPECT_NE(log.find("Mouse 512 0 -10 25;"), std::string::npos) << log;
  EXPECT_NE(log.find("Mouse 514 0 -10 25;"), std::string::npos) << log;
  EXPECT_FALSE(image->Panning());
}

// --- form file -----------------------------------------------------------------------------

TEST_F(Screen, GrabHandCursorRegistersTheCursorUnderEachNumber) {
  TPMultiImage* image = Make(50, 50, 10, 10);
  HCURSOR grab = gui::Screen().CursorHandle(5);
  // The grab hand handle is registered again under number 7, while number 5 keeps it.
  image->SetGrabHandCursor(7);
  EXPECT_EQ(gui::Screen().CursorHandle(7), grab);
  EXPECT_EQ(gui::Screen().CursorHandle(5), grab);  // left in place
}

}  // namespace
}  // namespace image

// --- the second process ------------------------------------------------------------------

int ImageTestChild(int argc, char** argv) {
  using namespace image;
  // Needs argv[1] to argv[4]. Exit code 2 means bad arguments or an unknown mode, 3 means no
  // clipboard, 4 means the metafile was refused, 5 means no DIB was found.
  if (argc < 5) return 2;
  const std::string mode = argv[2];
  // The ready event is only set here and the done event is only waited on, so each is opened with
  // just that right.
  HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
  HANDLE done = ::OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
  // A hidden STATIC window (style 0, no WS_VISIBLE) serves as the child's clipboard owner.
  HWND owner = ::CreateWindowExA(0, "STATIC", "child", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Waits up to 3000 × 20 ms, about 60 s, for done, handling this process's messages meanwhile so
  // the owner window keeps answering.
  auto waitDone = [&] {
    for (int i = 0; i < 3000; ++i) {
      // WAIT_OBJECT_0 means the done event is set; any other result, queued input or timeout,
      // falls through to the message loop.
      if (::MsgWaitForMultipleObjects(1, &done, FALSE, 20, QS_ALLINPUT) == WAIT_OBJECT_0) return;
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    }
  };
  int result = 0;
  if (mode == "hold") {
    // "hold" keeps the clipboard open until told to end, so every OpenClipboard in the parent
    // fails.
    if (!::OpenClipboard(owner)) return 3;
    ::SetEvent(ready);
    waitDone();
    ::CloseClipboard();
  } else if (mode == "put-dib") {
    if (!PutClipboard(owner, CF_DIB, QuadrantDib(40, 20, kOther))) return 3;
    ::SetEvent(ready);
    waitDone();
  } else if (mode == "put-emf") {
    if (!::OpenClipboard(owner)) return 3;
    ::EmptyClipboard();
    // After a successful SetClipboardData, the system owns the metafile handle.
    const bool ok = ::SetClipboardData(CF_ENHMETAFILE, image::testing::BlueSquareMetafile(30, 20)) != nullptr;
    ::CloseClipboard();
    if (!ok) return 4;
    ::SetEvent(ready);
    waitDone();
  } else if (mode == "read-dib") {
    // The file is written and closed at the end of the statement, before ready is set, so the
    // parent can read it as soon as the child has ended.
    const ClipDib seen = ReadClipboardDib(owner);
    std::ofstream(argv[5]) << seen.Text() << "\n";
    ::SetEvent(ready);
    // "read-dib" does not wait for done; it ends at once, with 5 when no DIB was found.
    result = seen.present ? 0 : 5;
  } else {
    result = 2;
  }
  ::DestroyWindow(owner);
  return result;
}
