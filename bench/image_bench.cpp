// Benchmark of the image control's page path: 20 scanned A4 pages at 300
// dpi saved one after another into a new multi-page TIFF (as the copier
// collects them), then loaded back page by page (as the copier prints
// them). Prints the time of each page and the process's memory after it;
// the memory must not grow with the pages already written.
//   image_bench.exe <g4|lzw> [pages] [file]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/image_support.h"

namespace {

constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi

// A page with a little of everything: margins, lines of "text", a grey
// picture block (or black and white for the fax mode).
HBITMAP MakePage(int number, bool blackAndWhite) {
  return bench::MakePicture(kWidth, kHeight, [&](int x, int y, unsigned char* px) {
    unsigned char v = 0xFF;
    if (y >= 300 && y < kHeight - 300 && x >= 250 && x < kWidth - 250) {
      const bool textLine = (y / 40) % 2 == 0 && y < 2000;
      if (textLine && ((x * 7 + y * 3 + number * 11) % 23) < 9) v = 0;
      if (y >= 2100 && y < 3000 && x >= 400 && x < 2000) {
        v = static_cast<unsigned char>((x + y + number * 17) % 256);
        if (blackAndWhite) v = v < 128 ? 0 : 0xFF;
      }
    }
    px[0] = px[1] = px[2] = v;
  });
}

double MegaBytes(SIZE_T bytes) { return double(bytes) / (1024.0 * 1024.0); }

PROCESS_MEMORY_COUNTERS Memory() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof pmc);
  return pmc;
}

}  // namespace

int Run(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "g4";
  const int pages = argc > 2 ? std::atoi(argv[2]) : 20;
  const std::string file = argc > 3 ? argv[3] : "image_bench.tif";
  const bool g4 = mode == "g4";

  const bench::ImageSuite suite;
  auto* image = bench::CreateImageForm("", "    Visible = False\n").image;
  image->onIlibError = [](gui::Object*, int16_t code, const std::string& text, const char*) {
    std::fprintf(stderr, "error %d: %s\n", code, text.c_str());
  };
  image->TifSaveCompress = g4 ? image::TTiffCompression::sFAXCCITT4 : image::TTiffCompression::sLZW;
  // The history keeps the last four pictures (as in the copier), so the
  // load's memory is compared from the fifth page on.
  constexpr int kSteadyPage = 5;

  double saveTotal = 0, loadTotal = 0, secondPageMem = 0, lastPageMem = 0;
  std::printf("%s, %d pages of %dx%d\n", g4 ? "CCITT group 4" : "LZW", pages, kWidth, kHeight);
  std::printf("save page   ms   memory MB\n");
  for (int i = 0; i < pages; ++i) {
    HBITMAP page = MakePage(i, g4);
    if (!page) { std::fprintf(stderr, "out of memory for page %d\n", i + 1); return 1; }
    image->Picture().SetHandle(page);
    image->TiffAppend = i > 0;
    const auto t0 = bench::Clock::now();
    if (!image->SaveToTiff(file)) return 1;
    const double ms = bench::MillisecondsSince(t0);
    saveTotal += ms;
    const double mem = MegaBytes(Memory().PagefileUsage);
    if (i == 1) secondPageMem = mem;
    lastPageMem = mem;
    std::printf("%9d %6.1f %9.1f\n", i + 1, ms, mem);
  }
  const double saveGrowth = lastPageMem - secondPageMem;
  std::printf("load page   ms   memory MB\n");
  for (int i = 0; i < pages; ++i) {
    image->SetTiffPage(int16_t(i));
    const auto t0 = bench::Clock::now();
    image->SetImageName(file);
    const double ms = bench::MillisecondsSince(t0);
    if (image->Picture().Empty()) return 1;
    loadTotal += ms;
    const double mem = MegaBytes(Memory().PagefileUsage);
    if (i == kSteadyPage - 1) secondPageMem = mem;
    lastPageMem = mem;
    std::printf("%9d %6.1f %9.1f\n", i + 1, ms, mem);
  }
  const auto pmc = Memory();
  WIN32_FILE_ATTRIBUTE_DATA fa{};
  ::GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &fa);
  std::printf("save: %.1f ms/page; load: %.1f ms/page; file %.1f MB\n", saveTotal / pages, loadTotal / pages,
              MegaBytes(fa.nFileSizeLow));
  std::printf("peak memory %.1f MB; growth: save page 2 to %d %+.1f MB, load page %d to %d %+.1f MB\n",
              MegaBytes(pmc.PeakPagefileUsage), pages, saveGrowth, kSteadyPage, pages,
              lastPageMem - secondPageMem);
  return 0;
}

int main(int argc, char** argv) { return bench::Main(argc, argv, Run); }
