// Shared pieces of the image suite's Wine tests: a host form holding one
// TPMultiImage built from form text, its event counts, the error boxes
// seen through gui's modal hook, a fixture on the stand-in libraries, the
// annotation stand-in's log, and pixel probes.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/dialogs.h"
#include "gui/form.h"
#include "image/imagelib.h"
#include "image/multiimage.h"
#include "win/handles.h"

namespace image::testing {

// Colours 0xRRGGBB the tests paint and probe with, and the quadrants of
// their usual picture.
namespace colours {
constexpr unsigned kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0x000000;
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kQuadrants[4] = {kRed, kGreen, kBlue, kBlack};  // TL, TR, BL, BR
}  // namespace colours

class TImageHostForm : public gui::Form {
 public:
  TImageHostForm() : Form("TImageHostForm") {}

  std::vector<int> progress;
  std::vector<std::string> progressTexts;
  int cancelAt = -1;      // progress value at which the handler asks to stop
  int cancelOnCall = -1;  // or the call (counted from 1) at which it does
  int finished = 0;
  std::vector<std::string> errors;  // code ":" text of OnIlibError

  void ImageProgress(gui::Object*, int16_t p, const std::string& text, bool& cancel) {
    progress.push_back(p);
    progressTexts.push_back(text);
    if (p == cancelAt || int(progress.size()) == cancelOnCall) cancel = true;
  }
  void ImageFinished(gui::Object*) { ++finished; }
  void ImageError(gui::Object*, int16_t code, const std::string& text, const char* z) {
    errors.push_back(std::to_string(code) + ":" + text);
    if (text.substr(0, 255) != z) errors.push_back("copy differs");
  }

 protected:
  void BindHandlers(gui::HandlerTable& t) override {
    t.Add("ImageProgress", this, &TImageHostForm::ImageProgress);
    t.Add("ImageFinished", this, &TImageHostForm::ImageFinished);
    t.Add("ImageError", this, &TImageHostForm::ImageError);
  }
};

// The copier's own set-up of the control, with an error handler when asked.
std::string HostFormText(bool withErrorHandler);

// Points the suite at the stand-in libraries (or the real ones).
void UseFakeLibraries(const std::string& annotationDll = "imgfake_anno.dll");
void UseRealLibraries();
// The three codec libraries are built (beside the test program).
bool RealLibrariesPresent();

// A test on the stand-in libraries: the suite is pointed at them before
// it and back at the real ones after it, once its forms are gone.
class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override { UseFakeLibraries(); }
  void TearDown() override {
    gui::App().Reset();
    UseRealLibraries();
  }
};

// The same with the host form (form_ is the last one made).
class HostFormTest : public StandInTest {
 protected:
  // The host form's control, its error handler bound when asked.
  TPMultiImage* MakeHost(bool withErrorHandler = true);
  // The same (with the error handler), width x height at the form's
  // corner, white.
  TPMultiImage* MakeHost(int width, int height);

  TImageHostForm* form_ = nullptr;
};

// The annotation stand-in's record of a control's calls (empty when the
// library has none); cleared after it is read unless asked not to.
std::string AnnoLog(const TPMultiImage* image, bool clear = true);

// Collects every modal box; closes each with OK.
class BoxRecorder {
 public:
  BoxRecorder();
  std::vector<std::string> texts;

 private:
  gui::ScopedModalHook hook_;
};

// Messages 1038 waiting for this control (taken from the queue).
int TakeNotifications(const TPMultiImage* control);

// The pixels of a bitmap as colours 0xRRGGBB, row by row from the top.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned> colours;
  unsigned At(int x, int y) const { return colours[size_t(y) * size_t(width) + size_t(x)]; }
};
Pixels PixelsOf(HBITMAP bmp);

// Colour 0xRRGGBB of a pixel of a bitmap, from its top-left corner.
unsigned PixelAt(HBITMAP bmp, int x, int y);

// What a control's window shows now, read from its DC.
class WindowCapture {
 public:
  explicit WindowCapture(const TPMultiImage* image);
  unsigned At(int x, int y) const { return PixelAt(bitmap_.Get(), x, y); }
  // Every pixel, row by row from the top.
  std::vector<unsigned> All() const { return PixelsOf(bitmap_.Get()).colours; }

 private:
  win::BitmapHandle bitmap_;
};

// A DIB section of `bits` per pixel (1, 4, 8, 16, 24 or 32), width x
// height, its quadrants filled top-left, top-right, bottom-left,
// bottom-right with colours 0xRRGGBB. Tables of 1, 4 and 8 bits start
// with the four colours. The caller owns it.
HBITMAP MakeQuadrantBitmap(int bits, int width, int height, const unsigned (&quadrants)[4]);

// An enhanced metafile of a blue square of width x height. The caller owns it.
HENHMETAFILE BlueSquareMetafile(int width, int height);

// Folder of the committed fixtures, copied beside the test program.
std::string Fixture(const std::string& name);
// A fresh folder for written files.
std::string OutputFolder(const std::string& name);

}  // namespace image::testing
