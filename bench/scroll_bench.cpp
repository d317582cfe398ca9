// Benchmark of the image control's scrolling repaint: a 300 dpi A4 page
// (2480 x 3508, 24 bits) in an 800 x 600 control, scrolled diagonally
// across the whole page at zoom 1 and 0.5. Each step paints the control
// (Paint, what a scroll repaints) on an 800 x 600 bitmap of the screen's
// format, and beside it the bare StretchBlt of the same source area onto
// the same DC; the median and the least time of each and their ratios
// (goal: at most 1.2). A window DC is not used for the ratio: Wine copies a window's
// pixels to the X server whenever it sees fit, and that time falls on
// whichever call is running. For reference the whole window repaint
// (invalidate and update, the window system's part included).
//   scroll_bench.exe [steps]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/application.h"
#include "gui/form.h"
#include "image/imagelib.h"
#include "image/multiimage.h"
#include "image/unit.h"
#include "image/viewlayout.h"

namespace {

class TBenchForm : public gui::Form {
 public:
  TBenchForm() : Form("TBenchForm") {}
};

constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi

HBITMAP MakePage() {
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) return nullptr;
  auto* p = static_cast<unsigned char*>(bits);
  const int stride = ((kWidth * 24 + 31) / 32) * 4;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      unsigned char* px = p + size_t(y) * stride + size_t(x) * 3;
      px[0] = static_cast<unsigned char>(x);
      px[1] = static_cast<unsigned char>(y);
      px[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
    }
  return bmp;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The fastest of the samples: on a shared machine the other programs only
// ever add time, so the minimum is the cost of the call itself.
double Least(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;
  gui::App().Initialize();
  image::RegisterControls();
  image::UnitStartup();
  if (::GetFileAttributesA("ilanot32.dll") == INVALID_FILE_ATTRIBUTES)
    image::SetLibraryName(image::Library::Annotation, "imgfake_anno.dll");
  auto* form = gui::App().CreateFormFromText<TBenchForm>(
      "object BenchForm: TBenchForm\n  Left = 0\n  Top = 0\n  BorderStyle = bsNone\n"
      "  ClientWidth = 800\n  ClientHeight = 600\n"
      "  object PMultiImage1: TPMultiImage\n    Width = 800\n    Height = 600\n  end\nend\n");
  auto* image = form->Find<image::TPMultiImage>("PMultiImage1");
  HBITMAP page = MakePage();
  if (!page) {
    std::fprintf(stderr, "out of memory for the page\n");
    return 1;
  }
  image->Picture().SetHandle(page);
  form->Show();
  gui::App().ProcessMessages();

  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  HWND window = image->Handle();
  std::printf("page %dx%d in a control of %dx%d, %d steps per zoom\n", kWidth, kHeight, image->Width(),
              image->Height(), steps);
  std::printf("zoom   paint ms (median, least)   bare StretchBlt ms (median, least)   ratio (median, least)"
              "   window repaint ms\n");
  for (double zoom : {1.0, 0.5}) {
    image->ZoomFactor = zoom;
    std::vector<double> paint, bare, repaint;
    HDC screen = ::GetDC(window);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP target = ::CreateCompatibleBitmap(screen, 800, 600);
    HGDIOBJ oldTarget = ::SelectObject(dc, target);
    HDC mem = ::CreateCompatibleDC(screen);
    // One way at a time over the same positions, so that what one leaves
    // for the window system to do is not counted in another's time.
    auto place = [&](int i) {
      const int maxX = kWidth - int((800 - 12) / zoom), maxY = kHeight - int((600 - 12) / zoom);
      image->ScrollX = maxX * i / (steps - 1);
      image->ScrollY = maxY * i / (steps - 1);
    };
    auto pass = [&](std::vector<double>& times, auto&& step) {
      for (int round = 0; round < 5; ++round)
        for (int i = 0; i < steps; ++i) {
          place(i);
          const auto t0 = Clock::now();
          step();
          ::GdiFlush();
          times.push_back(ms(Clock::now() - t0));
        }
      gui::App().ProcessMessages();
    };
    // A bitmap is selected into one DC at a time: the page goes into the
    // bare pass's DC only for that pass.
    HGDIOBJ old = ::SelectObject(mem, page);
    pass(bare, [&] {
      const image::view::ScaledPlacement p = image::view::PlaceScaled(
          {kWidth, kHeight}, {800, 600}, zoom, image->ScrollX, image->ScrollY, 12, false);
      ::SetStretchBltMode(dc, COLORONCOLOR);
      ::StretchBlt(dc, p.dest.left, p.dest.top, p.dest.width, p.dest.height, mem, p.source.left, p.source.top,
                   p.source.width, p.source.height, SRCCOPY);
    });
    ::SelectObject(mem, old);
    pass(paint, [&] {
      gui::Canvas canvas(dc);
      image->Paint(canvas);
    });
    pass(repaint, [&] { image->Repaint(); });
    ::DeleteDC(mem);
    ::SelectObject(dc, oldTarget);
    ::DeleteDC(dc);
    ::DeleteObject(target);
    ::ReleaseDC(window, screen);
    const double p = Median(paint), b = Median(bare), w = Median(repaint);
    const double pl = Least(paint), bl = Least(bare);
    std::printf("%4.1f   %8.3f %8.3f   %18.3f %8.3f   %10.2f %6.2f   %17.3f\n", zoom, p, pl, b, bl,
                b > 0 ? p / b : 0.0, bl > 0 ? pl / bl : 0.0, w);
  }
  gui::App().Reset();
  image::UnitShutdown();
  return 0;
}
