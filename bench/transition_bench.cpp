// Benchmark of the image control's transitions with our I3SPEC32.DLL: each
// effect on a shown 400 x 300 control at a few delays, the time it took
// beside the time its delays ask for (steps x delay), so the drawing's own
// cost per step shows.
//   transition_bench.exe [width height]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/image_support.h"
#include "gui/application.h"
#include "outside/imagecodecs/transition_plan.h"

namespace {

// A 24-bit picture with a gradient, so every step draws something new.
HBITMAP MakePicture(int width, int height) {
  return bench::MakePicture(width, height, [](int x, int y, unsigned char* px) {
    px[0] = static_cast<unsigned char>(x);
    px[1] = static_cast<unsigned char>(y);
    px[2] = static_cast<unsigned char>(x + y);
  });
}

}  // namespace

int Run(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 400;
  const int height = argc > 2 ? std::atoi(argv[2]) : 300;
  const bench::ImageSuite suite;
  const bench::ImageForm made = bench::CreateImageForm(
      "  ClientWidth = " + std::to_string(width) + "\n  ClientHeight = " + std::to_string(height) + "\n", "");
  auto* image = made.image;
  image->SetBounds(0, 0, width, height);
  image->SetShowScrollbars(false);
  made.form->Show();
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
  for (const Method& m : methods)
    for (int delay : {0, 5, 25}) {
      image->FXMethod = m.method;
      image->FXColRowThick = thickness;
      image->FXDelay = delay;
      const imagelib::TransitionPlan plan(m.pattern, width, height, thickness, delay);
      const int steps = plan.Steps();
      image::Bitmap picture;
      picture.SetHandle(MakePicture(width, height));
      const auto t0 = bench::Clock::now();
      image->RunTransition(picture);
      const double ms = bench::MillisecondsSince(t0);
      const double asked = double(steps > 0 ? steps - 1 : 0) * plan.Delay();
      std::printf("%-17s %6d %6d %10.0f %10.1f %12.3f\n", m.name, delay, steps, asked, ms,
                  steps > 0 ? (ms - asked) / steps : 0.0);
      gui::App().ProcessMessages();
    }
  return 0;
}

int main(int argc, char** argv) { return bench::Main(argc, argv, Run); }
