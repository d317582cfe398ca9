// Shared pieces of the image suite's Wine tests: a host form holding one
// TPMultiImage built from form text, its event counts, the error boxes
// seen through gui's modal hook, and pixel probes.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/dialogs.h"
#include "gui/form.h"
#include "image/imagelib.h"
#include "image/multiimage.h"

namespace image::testing {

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

// Colour 0xRRGGBB of a pixel of a bitmap, from its top-left corner.
unsigned PixelAt(HBITMAP bmp, int x, int y);

// A DIB section of `bits` per pixel (1, 4, 8, 16, 24 or 32), width x
// height, its quadrants filled top-left, top-right, bottom-left,
// bottom-right with colours 0xRRGGBB. Tables of 1, 4 and 8 bits start
// with the four colours. The caller owns it.
HBITMAP MakeQuadrantBitmap(int bits, int width, int height, const unsigned (&quadrants)[4]);

// Folder of the committed fixtures, copied beside the test program.
std::string Fixture(const std::string& name);
// A fresh folder for written files.
std::string OutputFolder(const std::string& name);

}  // namespace image::testing
