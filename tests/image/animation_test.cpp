// TPMultiImage on a shown window: transitions through a recording effects
// library (each method's numbers in their place, a missing or faulting
// library, no jump after the effect, no re-entry) and through our own
// I3SPEC32.DLL; the scrolling message and credit roll moved by messages
// 1025 and 1026 through the real message loop; message files that cannot
// be shown reported through the error path. Pixels are read back from the
// window's DC.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "gui/application.h"
#include "image/animation.h"
#include "image/imagelib.h"
#include "image/multiimage.h"
#include "image/undo.h"
#include "outside/imagecodecs/transition_plan.h"
#include "tests/image/image_test_support.h"
#include "win/message_window.h"

namespace image {
namespace {

using namespace testing::colours;
using testing::BoxRecorder;
using testing::PixelAt;
using testing::TImageHostForm;
using Capture = testing::WindowCapture;  // what the window shows now
constexpr const char* kExceptionBox =
    "An exception error occured in the pelvaro dll. We recommend to exit the application and to restart it by "
    "clicking its icon!";

typedef const char*(WINAPI* FxLogProc)();
typedef void(WINAPI* FxResetProc)(int32_t mode, void(WINAPI* inside)());

class Animations : public testing::HostFormTest {
 protected:
  void SetUp() override {
    HostFormTest::SetUp();
    SetLibraryName(Library::Effects, "imgfake_effects.dll");
    folder_ = testing::OutputFolder("animation");
  }
  void TearDown() override {
    if (fx_) ::FreeLibrary(fx_);
    HostFormTest::TearDown();
    SetLibraryName(Library::Effects, "I3SPEC32.DLL");
  }
  // A shown control of width x height on white, with an error handler.
  TPMultiImage* Make(int width, int height) {
    TPMultiImage* image = MakeHost(width, height);
    image->Show();
    form_->Show();
    Pump();
    return image;
  }
  static void Pump() {
    for (int i = 0; i < 3; ++i) gui::App().ProcessMessages();
  }
  // The stand-in effects library as the control loaded it.
  std::string FxLog() {
    auto log = reinterpret_cast<FxLogProc>(::GetProcAddress(FxModule(), "FakeFxLog"));
    return log ? log() : "";
  }
  void FxReset(int mode, void(WINAPI* inside)() = nullptr) {
    auto reset = reinterpret_cast<FxResetProc>(::GetProcAddress(FxModule(), "FakeFxReset"));
    ASSERT_NE(reset, nullptr);
    reset(mode, inside);
  }
  HMODULE FxModule() {
    if (!fx_) fx_ = ::LoadLibraryA("imgfake_effects.dll");  // the same module the control uses
    return fx_;
  }
  // A picture file of the stand-in codec: width x height of one colour.
  std::string Picture(const std::string& name, int width, int height, const char* rrggbb) {
    const std::string path = folder_ + "\\" + name;
    std::ofstream(path, std::ios::binary) << "FAKEIMG " << width << " " << height << " " << rrggbb
                                          << " .                              \n";
    return path;
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = folder_ + "\\" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::vector<unsigned> AllPixels(const TPMultiImage* image) { return Capture(image).All(); }
  static void Post(const TPMultiImage* image, UINT msg, int times) {
    for (int i = 0; i < times; ++i) ::PostMessageA(image->Handle(), msg, 0, 0);
    Pump();
  }

  std::string folder_;
  HMODULE fx_ = nullptr;
};

std::string Hex(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", p);
  return buf;
}

TEST_F(Animations, EachMethodGetsItsEffectWithThicknessAndDelayInTheirPlaces) {
  struct Case {
    TFXMethod method;
    const char* expected;  // after the window and size
  };
  const Case cases[] = {
      {TFXMethod::FXHorizontal, "FXSkipHorizontal window=%s size=60x50 thick=7 delay=3;"},
      {TFXMethod::FXVertical, "FXSkipVertical window=%s size=60x50 thick=7 delay=3;"},
      {TFXMethod::FXDiagonal, "FXSkipDiagonals window=%s size=60x50 thick=7 delay=3;"},
      {TFXMethod::FXDiagonalSquares, "FXSkipDiagonalSquares window=%s size=60x50 thick=7 delay=3;"},
      {TFXMethod::FXRectangles, "FXSkipRectangles window=%s size=60x50 delay=3;"},
  };
  TPMultiImage* image = Make(60, 50);
  const std::string file = Picture("green.bmp", 40, 20, "00FF00");
  image->FXColRowThick = 7;
  image->FXDelay = 3;
  for (const Case& c : cases) {
    FxReset(0);
    image->FXMethod = c.method;
    image->SetImageName(file);
    char expected[200];
    std::snprintf(expected, sizeof expected, c.expected, Hex(image->Handle()).c_str());
    EXPECT_EQ(FxLog(), expected);
    EXPECT_TRUE(form_->errors.empty()) << form_->errors.front();
    // The picture is the bitmap that was loaded, and the window shows it.
    EXPECT_EQ(image->Picture().Width(), 40);
    EXPECT_EQ(image->Picture().Height(), 20);
    Capture shown(image);
    EXPECT_EQ(shown.At(1, 1), kGreen);
    EXPECT_EQ(shown.At(50, 40), kWhite);
  }
  // FXNone plays nothing; the picture comes directly.
  FxReset(0);
  image->FXMethod = TFXMethod::FXNone;
  image->SetImageName(file);
  EXPECT_EQ(FxLog(), "");
  EXPECT_EQ(image->Picture().Width(), 40);
}

TEST_F(Animations, AfterTheEffectTheControlShowsThePictureAsItsPaintDoesWithoutAJump) {
  struct Case {
    const char* name;
    bool stretch, stretchRatio, center, scrolling;
    unsigned probes[3];  // (50, 10), (50, 80), (50, 45)
  };
  // 40 x 20 green in 100 x 100 white.
  const Case cases[] = {
      {"plain", false, false, false, false, {kWhite, kWhite, kWhite}},
      {"plain, centred", false, false, true, false, {kWhite, kWhite, kGreen}},
      {"scaled way at zoom 1", false, false, false, true, {kWhite, kWhite, kWhite}},
      {"stretched", true, false, false, true, {kGreen, kGreen, kGreen}},
      {"ratio kept, top", false, true, false, true, {kGreen, kWhite, kGreen}},
      {"ratio kept, centred", false, true, true, true, {kWhite, kWhite, kGreen}},
  };
  const std::string file = Picture("green.bmp", 40, 20, "00FF00");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPMultiImage* image = Make(100, 100);
    image->SetScrolling(c.scrolling);
    image->SetShowScrollbars(false);
    image->SetCenter(c.center);
    if (c.stretch) image->SetStretch(true);
    if (c.stretchRatio) image->SetStretchRatio(true);
    image->FXMethod = TFXMethod::FXHorizontal;
    FxReset(0);
    image->SetImageName(file);
    EXPECT_NE(FxLog().find("size=100x100"), std::string::npos) << FxLog();
    // The picture keeps its own size whatever the view.
    EXPECT_EQ(image->Picture().Width(), 40);
    EXPECT_EQ(image->Picture().Height(), 20);
    const std::vector<unsigned> afterEffect = AllPixels(image);
    {
      Capture shown(image);
      EXPECT_EQ(shown.At(50, 10), c.probes[0]);
      EXPECT_EQ(shown.At(50, 80), c.probes[1]);
      EXPECT_EQ(shown.At(50, 45), c.probes[2]);
    }
    // Painted again, not a pixel moves.
    ::InvalidateRect(image->Handle(), nullptr, TRUE);
    ::UpdateWindow(image->Handle());
    EXPECT_TRUE(AllPixels(image) == afterEffect);
    gui::App().Reset();
  }
}

TEST_F(Animations, AMissingOrFaultingLibraryShowsOneBoxAndThePictureStillShows) {
  struct Case {
    const char* name;
    const char* library;
    int mode;
    std::vector<std::string> boxes;
    bool called;  // the entry ran: the progress text is the transition's
  };
  const Case cases[] = {
      {"missing library", "imgnosuchfx.dll", 0,
       {"Can't load imgnosuchfx.dll. Make sure its located in the application's searchpath."}, false},
      {"missing entry", "imgfake_codec.dll", 0, {}, false},
      {"faulting entry", "imgfake_effects.dll", 1, {kExceptionBox}, true},
      {"failing entry", "imgfake_effects.dll", 2, {}, true},
  };
  const std::string file = Picture("green.bmp", 40, 20, "00FF00");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPMultiImage* image = Make(60, 50);
    SetLibraryName(Library::Effects, c.library);
    FxReset(c.mode);
    image->FXMethod = TFXMethod::FXDiagonal;
    BoxRecorder boxes;
    image->SetImageName(file);
    Pump();
    EXPECT_EQ(boxes.texts, c.boxes);
    EXPECT_TRUE(form_->errors.empty());
    EXPECT_EQ(form_->finished, 1);
    EXPECT_EQ(image->Picture().Width(), 40);
    Capture shown(image);
    EXPECT_EQ(shown.At(1, 1), kGreen);
    EXPECT_EQ(shown.At(50, 40), kWhite);
    EXPECT_FALSE(image->TransitionRunning());
    EXPECT_EQ(ProgressText() == "Transition Image ", c.called) << ProgressText();
    gui::App().Reset();
    SetLibraryName(Library::Effects, "imgfake_effects.dll");
  }
}

// What the program does while the effect runs: loads another picture and
// sends step messages.
TPMultiImage* g_reentered = nullptr;
std::string g_otherPicture;
UINT g_stepMessage = 0;
void WINAPI LoadAndStepMeanwhile() {
  g_reentered->SetImageName(g_otherPicture);
  for (int i = 0; i < 3; ++i) ::SendMessageA(g_reentered->Handle(), g_stepMessage, 0, 0);
}

TEST_F(Animations, NothingReentersWhileATransitionRuns) {
  // A message animation at speed 0 (every step message moves it) runs
  // while a transition brings a picture on; meanwhile the program loads
  // another picture and sends that animation's step messages.
  struct Case {
    const char* name;
    const char* file;
    const char* text;
    UINT step;
  };
  const Case cases[] = {
      {"scrolling message", "run.scm", "/fc|0/fh|-12/fn|Arial/bc|$0000FF/sp|0/sm|Running/eo|",
       TPMultiImage::kScrollStepMessage},
      {"credit roll", "run.cms", "T\n0\n-12\nArial\n0\n0\n$0000FF\n0\nRunning\n", TPMultiImage::kCreditStepMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPMultiImage* image = Make(60, 50);
    const std::string message = File(c.file, c.text);
    image->SetImageName(message);
    ASSERT_TRUE(image->MessageAnimationRunning()) << ::testing::PrintToString(form_->errors);
    const MessageAnimationState& a = image->MessageAnimation();
    const int left = a.left, top = a.top;
    g_otherPicture = Picture("red.bmp", 30, 30, "FF0000");
    g_reentered = image;
    g_stepMessage = c.step;
    image->FXMethod = TFXMethod::FXVertical;
    FxReset(0, &LoadAndStepMeanwhile);
    Bitmap incoming;
    incoming.SetHandle(testing::MakeQuadrantBitmap(24, 40, 20, {kGreen, kGreen, kGreen, kGreen}));
    image->RunTransition(incoming);
    // The nested load was refused and said so; the steps moved nothing;
    // one effect ran; the picture shown is the one being brought on.
    ASSERT_EQ(form_->errors.size(), 1u);
    EXPECT_NE(form_->errors[0].find("red.bmp was not loaded"), std::string::npos) << form_->errors[0];
    EXPECT_EQ(a.left, left);
    EXPECT_EQ(a.top, top);
    EXPECT_EQ(FxLog().find("FXSkipVertical", 1), std::string::npos) << FxLog();
    EXPECT_EQ(image->ImageName(), message);
    EXPECT_EQ(image->Picture().Width(), 40);
    EXPECT_EQ(PixelAt(image->Picture().Handle(), 1, 1), kGreen);
    EXPECT_EQ(Capture(image).At(1, 1), kGreen);
    // Afterwards loads work again.
    FxReset(0);
    image->SetImageName(g_otherPicture);
    EXPECT_EQ(image->Picture().Width(), 30);
    EXPECT_EQ(form_->errors.size(), 1u);
    gui::App().Reset();
  }
}

// What the program does while the effect runs: takes the picture away, as
// a cut would, and repaints.
TPMultiImage* g_cutMeanwhile = nullptr;
void WINAPI CutMeanwhile() {
  g_cutMeanwhile->Picture().Clear();
  ::InvalidateRect(g_cutMeanwhile->Handle(), nullptr, FALSE);
  ::UpdateWindow(g_cutMeanwhile->Handle());
}

TEST_F(Animations, APictureChangedWhileTheEffectRunsIsWhatTheWindowShowsAfterIt) {
  TPMultiImage* image = Make(60, 50);
  g_cutMeanwhile = image;
  image->FXMethod = TFXMethod::FXVertical;
  FxReset(0, &CutMeanwhile);
  Bitmap incoming;
  incoming.SetHandle(testing::MakeQuadrantBitmap(24, 40, 20, {kGreen, kGreen, kGreen, kGreen}));
  image->RunTransition(incoming);
  FxReset(0);
  ASSERT_TRUE(image->Picture().Empty());
  Pump();
  EXPECT_NE(Capture(image).At(1, 1), kGreen) << "the window still shows the picture that was taken away";
}

TEST_F(Animations, OurEffectsLibraryBringsOnExactlyWhatPaintShows) {
  SetLibraryName(Library::Effects, "I3SPEC32.DLL");
  TPMultiImage* image = Make(80, 60);
  image->SetCenter(true);
  image->FXColRowThick = 3;
  image->FXDelay = 0;
  const std::string file = Picture("green.bmp", 50, 20, "00FF00");
  const std::string white = Picture("white.bmp", 80, 60, "FFFFFF");
  for (TFXMethod m : {TFXMethod::FXHorizontal, TFXMethod::FXVertical, TFXMethod::FXDiagonal,
                      TFXMethod::FXDiagonalSquares, TFXMethod::FXRectangles}) {
    image->FXMethod = m;
    image->SetImageName(white);  // blank the window between methods
    image->SetImageName(file);
    const std::vector<unsigned> afterEffect = AllPixels(image);
    ::InvalidateRect(image->Handle(), nullptr, TRUE);
    ::UpdateWindow(image->Handle());
    EXPECT_TRUE(AllPixels(image) == afterEffect) << int(m);
    EXPECT_EQ(afterEffect[size_t(30 * 80 + 40)], kGreen) << int(m);
    EXPECT_EQ(afterEffect[size_t(5 * 80 + 40)], kWhite) << int(m);
  }
  EXPECT_TRUE(form_->errors.empty());
}

TEST_F(Animations, ADefaultTransitionOfALargeControlKeepsTheProgramAnsweringAndEndsWithinItsBound) {
  SetLibraryName(Library::Effects, "I3SPEC32.DLL");
  TPMultiImage* image = MakeHost(800, 600);
  form_->SetClientWidth(810);
  form_->SetClientHeight(610);
  image->Show();
  form_->Show();
  Pump();
  ASSERT_EQ(image->FXColRowThick, 4);
  ASSERT_EQ(image->FXDelay, 25);
  image->FXMethod = TFXMethod::FXDiagonal;
  const std::string file = Picture("large.bmp", 800, 600, "00FF00");
  // A timer of the program: it must tick while the effect is half drawn,
  // some of the top row showing the new picture and some not yet.
  bool tickedMidway = false;
  win::MessageWindow probe(L"TrevalexTransitionProbe", [&](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg != WM_TIMER) return ::DefWindowProcW(hwnd, msg, wp, lp);
    if (image->TransitionRunning()) {
      const Capture now(image);
      int drawn = 0;
      for (int x = 0; x < 800; x += 5) drawn += now.At(x, 0) == kGreen;
      if (drawn > 0 && drawn < 160) {
        tickedMidway = true;
        ::KillTimer(hwnd, 1);
      }
    }
    return 0;
  });
  ASSERT_TRUE(probe);
  ::SetTimer(probe.Handle(), 1, 20, nullptr);
  image->SetImageName(file);
  ::KillTimer(probe.Handle(), 1);
  EXPECT_TRUE(tickedMidway);
  EXPECT_EQ(Capture(image).At(799, 599), kGreen);
  EXPECT_TRUE(form_->errors.empty());
  // Every effect at this size and these settings waits about a second in
  // all.
  for (imagelib::TransitionPattern p :
       {imagelib::TransitionPattern::Horizontal, imagelib::TransitionPattern::Vertical,
        imagelib::TransitionPattern::Diagonals, imagelib::TransitionPattern::DiagonalSquares,
        imagelib::TransitionPattern::Rectangles}) {
    const imagelib::TransitionPlan plan(p, 800, 600, image->FXColRowThick, image->FXDelay);
    EXPECT_LE((plan.Steps() - 1) * plan.Delay(), imagelib::kMaxTransitionWaitMs) << int(p);
  }
}

TEST_F(Animations, AScrollingMessageMovesOneStepPerSpeedPlusOneMessagesAndWraps) {
  TPMultiImage* image = Make(30, 24);
  struct Case {
    int speed, messages, moved;
  };
  for (Case c : {Case{0, 5, 5}, Case{1, 6, 3}, Case{3, 8, 2}, Case{3, 3, 0}}) {
    const std::string file = File("speed.scm", "/fc|0/fh|-12/fn|Arial/fs|/ft|/bc|$00FF00/sp|" +
                                                    std::to_string(c.speed) + "/sm|Wide text here/eo|");
    image->SetImageName(file);
    ASSERT_TRUE(image->MessageAnimationRunning()) << ::testing::PrintToString(form_->errors);
    EXPECT_EQ(image->GetColor(), 0x00FF00);
    const MessageAnimationState& a = image->MessageAnimation();
    EXPECT_EQ(a.left, 30);
    EXPECT_EQ(a.top, (24 - a.lineHeight) / 2);
    Post(image, TPMultiImage::kScrollStepMessage, c.messages);
    EXPECT_EQ(a.left, 30 - c.moved) << "speed " << c.speed;
    EXPECT_EQ(a.right, 30 + a.textWidth - c.moved);
    // The other animation's message moves nothing.
    Post(image, TPMultiImage::kCreditStepMessage, 4);
    EXPECT_EQ(a.left, 30 - c.moved);
  }
  // Speed 0 and a text wider than the control: it starts again only when
  // its right end has passed the left edge.
  image->SetImageName(File("wrap.scm", "/fc|0/fh|-12/fn|Arial/bc|$00FF00/sp|0/sm|   Wide text here/eo|"));
  const MessageAnimationState& a = image->MessageAnimation();
  const int w = a.textWidth;
  ASSERT_GT(w, 30);
  Post(image, TPMultiImage::kScrollStepMessage, 30 + w);
  EXPECT_EQ(a.right, 0);
  EXPECT_EQ(a.left, -w);
  Post(image, TPMultiImage::kScrollStepMessage, 1);
  EXPECT_EQ(a.left, 30);
  EXPECT_EQ(a.right, 30 + w);
  // The text is drawn where it stands: 30 steps on it starts at the left
  // edge, its black letters in its rows, the back colour elsewhere.
  Post(image, TPMultiImage::kScrollStepMessage, 30);
  ASSERT_EQ(a.left, 0);
  {
    Capture shown(image);
    int black = 0, outside = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 30; ++x) {
        const unsigned p = shown.At(x, y);
        if (y >= a.top && y < a.top + a.lineHeight) black += p == 0;
        else outside += p != 0x00FF00;
      }
    EXPECT_GT(black, 0);
    EXPECT_EQ(outside, 0);
  }
  // A picture load ends it and gives the control its colour back.
  image->SetImageName(Picture("green.bmp", 10, 10, "00FF00"));
  EXPECT_FALSE(image->MessageAnimationRunning());
  EXPECT_EQ(image->GetColor(), gui::clWhite);
  const int left = a.left;
  Post(image, TPMultiImage::kScrollStepMessage, 3);
  EXPECT_EQ(a.left, left);
}

TEST_F(Animations, CreditsRollLineAfterLinePassingOverEmptyOnesAndStartAgain) {
  TPMultiImage* image = Make(40, 30);
  ClearUndoRing();
  // Line 1 is empty, line 3 two blanks (no widening then, no division).
  const std::string file =
      File("credits.cms", "Credits\n0\n-12\nArial\n9\n1000\n$0000FF\n0\nOne\n\nThree\n  \n");
  image->SetImageName(file);
  ASSERT_TRUE(image->MessageAnimationRunning()) << ::testing::PrintToString(form_->errors);
  EXPECT_EQ(image->GetColor(), 0x0000FF);
  EXPECT_EQ(Capture(image).At(2, 2), 0xFF0000);  // the client painted in the back colour (BGR)
  const MessageAnimationState& a = image->MessageAnimation();
  const int h = a.lineHeight;
  EXPECT_EQ(a.lineIndex, 0);
  EXPECT_EQ(a.text, "  One ");
  EXPECT_EQ(a.top, 30);
  EXPECT_EQ(a.bottom, 30 + h);
  EXPECT_EQ(a.left, (40 - a.textWidth) / 2);
  // Up to just above the top: the line has not rolled out yet.
  Post(image, TPMultiImage::kCreditStepMessage, 30 + h + 5);
  EXPECT_EQ(a.top, -h - 5);
  EXPECT_EQ(a.lineIndex, 0);
  // One more: line 1 is empty and passed over (nothing prepared) ...
  Post(image, TPMultiImage::kCreditStepMessage, 1);
  EXPECT_EQ(a.lineIndex, 1);
  EXPECT_EQ(a.text, "  One ");
  // ... and the next step prepares line 2 below the window.
  Post(image, TPMultiImage::kCreditStepMessage, 1);
  EXPECT_EQ(a.lineIndex, 2);
  EXPECT_EQ(a.text, "  Three ");
  EXPECT_EQ(a.top, 30);
  // Line 3, two blanks, then line 0 again.
  Post(image, TPMultiImage::kCreditStepMessage, 30 + h + 6);
  EXPECT_EQ(a.lineIndex, 3);
  EXPECT_EQ(a.text, "  ");
  Post(image, TPMultiImage::kCreditStepMessage, 30 + a.lineHeight + 6);
  EXPECT_EQ(a.lineIndex, 0);
  EXPECT_EQ(a.text, "  One ");
  // Drawn where it stands.
  Post(image, TPMultiImage::kCreditStepMessage, 20);
  EXPECT_EQ(a.top, 10);
  // Only the load pushed a picture; rolling the lines pushed none.
  EXPECT_NE(UndoBitmap(0), nullptr);
  EXPECT_EQ(UndoBitmap(1), nullptr);
  image->StopMessageAnimation(false);
  EXPECT_EQ(image->GetColor(), gui::clWhite);
}

TEST_F(Animations, CreditFilesWithoutAFirstLineStartNothing) {
  TPMultiImage* image = Make(40, 30);
  for (const char* text : {"T\n0\n-12\nArial\n0\n0\n255\n0\n", "T\n0\n-12\nArial\n0\n0\n255\n0\n\nSecond\n"}) {
    image->SetImageName(File("none.cms", text));
    EXPECT_TRUE(form_->errors.empty());
    EXPECT_FALSE(image->MessageAnimationRunning()) << text;
    EXPECT_EQ(image->GetColor(), gui::clWhite);
    const int top = image->MessageAnimation().top;
    Post(image, TPMultiImage::kCreditStepMessage, 5);
    EXPECT_EQ(image->MessageAnimation().top, top);
  }
}

TEST_F(Animations, MessageFilesThatCannotBeShownGoThroughTheErrorPath) {
  struct Case {
    const char* name;
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"colour.scm", "/fc|red/fh|-12/sm|x/eo|", "the text colour \"red\" is not a whole number"},
      {"speed.cms", "T\n0\n-12\nArial\n0\n0\n255\nfast\nline\n", "the speed \"fast\" is not a whole number"},
      {"short.cms", "T\n0\n-12\n", "has 3 line(s)"},
  };
  TPMultiImage* image = Make(40, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image->SetImageName(Picture("green.bmp", 10, 10, "00FF00"));
    form_->finished = 0;
    form_->errors.clear();
    const std::string file = File(c.name, c.text);
    image->SetImageName(file);
    ASSERT_EQ(form_->errors.size(), 1u);
    EXPECT_NE(form_->errors[0].find(file), std::string::npos) << form_->errors[0];
    EXPECT_NE(form_->errors[0].find(c.reason), std::string::npos) << form_->errors[0];
    EXPECT_EQ(form_->finished, 1);
    EXPECT_TRUE(image->Picture().Empty());
    EXPECT_FALSE(image->MessageAnimationRunning());
    EXPECT_EQ(image->GetColor(), gui::clWhite);
  }
  // Without a handler: one error box.
  form_->errors.clear();
  image->onIlibError = nullptr;
  BoxRecorder boxes;
  image->SetImageName(File("bad.scm", "/sp|x/sm|"));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("the speed \"x\""), std::string::npos) << boxes.texts[0];
}

}  // namespace
}  // namespace image
