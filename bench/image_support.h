// What the image control's benchmarks share: the GUI library and the image
// suite started (with the tests' stand-in annotation library until ours is
// built), a form holding one TPMultiImage, 24-bit pictures made pixel by
// pixel, and the clock.
#pragma once
#include <windows.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "gui/form.h"
#include "image/multiimage.h"

namespace bench {

// Starts the GUI library and the image suite; stops them when it goes.
class ImageSuite {
 public:
  ImageSuite();
  ~ImageSuite();
  ImageSuite(const ImageSuite&) = delete;
  ImageSuite& operator=(const ImageSuite&) = delete;
};

// A form built from text with the form's own property lines and those of
// its one control PMultiImage1 ("  Name = value\n" and "    Name = value\n"
// lines, either may be empty).
struct ImageForm {
  gui::Form* form;
  image::TPMultiImage* image;
};
ImageForm CreateImageForm(const std::string& formLines, const std::string& imageLines);

// A 24-bit top-down DIB section of width x height; `bits` and `stride`
// tell where its rows are. Null when there is no memory for it.
HBITMAP CreatePicture(int width, int height, unsigned char*& bits, int& stride);

// The same, each pixel's blue, green and red bytes set by pixel(x, y, bgr).
template <class Pixel>
HBITMAP MakePicture(int width, int height, Pixel pixel) {
  unsigned char* bits = nullptr;
  int stride = 0;
  HBITMAP bmp = CreatePicture(width, height, bits, stride);
  if (!bmp) return nullptr;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixel(x, y, bits + size_t(y) * stride + size_t(x) * 3);
  return bmp;
}

using Clock = std::chrono::steady_clock;

// Milliseconds from `start` until now.
double MillisecondsSince(Clock::time_point start);

// Runs run(argc, argv); an exception's text goes to the error output and
// the exit code is 1.
int Main(int argc, char** argv, int (*run)(int, char**));

}  // namespace bench
