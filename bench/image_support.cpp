/*
 * Sets up what the image benchmarks share: the GUI library and image suite started for the life of
 * an ImageSuite, a form parsed from text holding one TPMultiImage, 24-bit DIB sections to draw
 * pages into, a millisecond clock, and a wrapper that turns a run's exception into exit code 1.
 */
#include "bench/image_support.h"

#include <cstdio>
#include <exception>

#include "gui/application.h"
#include "image/imagelib.h"
#include "image/unit.h"

namespace bench {
namespace {

class TBenchForm : public gui::Form {
 public:
  TBenchForm() : Form("TBenchForm") {}
};

}  // namespace

ImageSuite::ImageSuite() {
  gui::App().Initialize();
  image::RegisterControls();
  image::UnitStartup();
  // Until our annotation library is built, the tests' stand-in serves.
  if (::GetFileAttributesA("ilanot32.dll") == INVALID_FILE_ATTRIBUTES)
    image::SetLibraryName(image::Library::Annotation, "imgfake_anno.dll");
}

ImageSuite::~ImageSuite() {
  gui::App().Reset();
  image::UnitShutdown();
}

ImageForm CreateImageForm(const std::string& formLines, const std::string& imageLines) {
  // The caller's form lines go inside the form object and the image lines inside the nested
  // PMultiImage1 object, so each must carry its own indentation.
  gui::Form* form = gui::App().CreateFormFromText<TBenchForm>("object BenchForm: TBenchForm\n" + formLines +
                                                         "  object PMultiImage1: TPMultiImage\n" + imageLines +
                                                         "  end\nend\n");
  return {form, form->Find<image::TPMultiImage>("PMultiImage1")};
}

HBITMAP CreatePicture(int width, int height, unsigned char*& bits, int& stride) {
  BITMAPINFO bi{};
  // A negative height makes the DIB top-down, so row 0 is the top of the picture.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* pixels = nullptr;
  HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
  bits = static_cast<unsigned char*>(pixels);
  // Each row is padded to a multiple of 4 bytes; for example, a width of 3 gives (72 + 31) / 32 *
  // 4 = 12 bytes for 9 bytes of pixels.
  stride = ((width * 24 + 31) / 32) * 4;
  return bmp;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Main(int argc, char** argv, int (*run)(int, char**)) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

}  // namespace bench
