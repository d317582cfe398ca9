// Benchmark of the image control's transitions with our I3SPEC32.DLL: each
// effect on a shown 400 x 300 control at a few delays, the time it took
// beside the time its delays ask for (steps x delay), so the drawing's own
// cost per step shows.
//   transition_bench.exe [width height]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/application.h"
#include "gui/form.h"
#include "image/imagelib.h"
#include "image/multiimage.h"
#include "image/unit.h"
#include "outside/imagecodecs/transition_plan.h"

namespace {

class TBenchForm : public gui::Form {
 public:
  TBenchForm() : Form("TBenchForm") {}
};

// A 24-bit picture with a gradient, so every step draws something new.
HBITMAP MakePicture(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) return nullptr;
  auto* p = static_cast<unsigned char*>(bits);
  const int stride = ((width * 24 + 31) / 32) * 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* px = p + size_t(y) * stride + size_t(x) * 3;
      px[0] = static_cast<unsigned char>(x);
      px[1] = static_cast<unsigned char>(y);
      px[2] = static_cast<unsigned char>(x + y);
    }
  return bmp;
}

}  // namespace

int Run(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 400;
  const int height = argc > 2 ? std::atoi(argv[2]) : 300;
  gui::App().Initialize();
  image::RegisterControls();
  image::UnitStartup();
  if (::GetFileAttributesA("ilanot32.dll") == INVALID_FILE_ATTRIBUTES)
    image::SetLibraryName(image::Library::Annotation, "imgfake_anno.dll");
  auto* form = gui::App().CreateFormFromText<TBenchForm>(
      "object BenchForm: TBenchForm\n  ClientWidth = " + std::to_string(width) + "\n  ClientHeight = " +
      std::to_string(height) + "\n  object PMultiImage1: TPMultiImage\n  end\nend\n");
  auto* image = form->Find<image::TPMultiImage>("PMultiImage1");
  image->SetBounds(0, 0, width, height);
  image->SetShowScrollbars(false);
  form->Show();
  gui::App().ProcessMessages();

  struct Method {
    const char* name;
    image::TFXMethod method;
    imagelib::TransitionPattern pattern;
  };
  const Method methods[] = {
      {"horizontal", image::TFXMethod::FXHorizontal, imagelib::TransitionPattern::Horizontal},
      {"vertical", image::TFXMethod::FXVertical, imagelib::TransitionPattern::Vertical},
      {"diagonal", image::TFXMethod::FXDiagonal, imagelib::TransitionPattern::Diagonals},
      {"diagonal squares", image::TFXMethod::FXDiagonalSquares, imagelib::TransitionPattern::DiagonalSquares},
      {"rectangles", image::TFXMethod::FXRectangles, imagelib::TransitionPattern::Rectangles},
  };
  const int thickness = 4;
  std::printf("%dx%d, thickness %d\n", width, height, thickness);
  std::printf("%-17s %6s %6s %10s %10s %12s\n", "effect", "delay", "steps", "asked ms", "took ms", "ms per step");
  using Clock = std::chrono::steady_clock;
  for (const Method& m : methods)
    for (int delay : {0, 5, 25}) {
      image->FXMethod = m.method;
      image->FXColRowThick = thickness;
      image->FXDelay = delay;
      const int steps = imagelib::TransitionPlan(m.pattern, width, height, thickness).Steps();
      image::Bitmap picture;
      picture.SetHandle(MakePicture(width, height));
      const auto t0 = Clock::now();
      image->RunTransition(picture);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      const double asked = double(steps > 0 ? steps - 1 : 0) * delay;
      std::printf("%-17s %6d %6d %10.0f %10.1f %12.3f\n", m.name, delay, steps, asked, ms,
                  steps > 0 ? (ms - asked) / steps : 0.0);
      gui::App().ProcessMessages();
    }
  gui::App().Reset();
  image::UnitShutdown();
  return 0;
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
