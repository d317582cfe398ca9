// Feeder benchmark of the scanner library: a job of A4 pages at 300 dpi in
// black and white, grey and colour, scanned from the virtual scanner
// through _TolkScanToDib into a callback, against the time the virtual
// scanner alone needs to render the same pages. Prints pages per second,
// the library's share of the time and the process's peak memory.
//   scan_bench.exe [pages]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "outside/virtualscanner/chart.h"
#include "outside/virtualscanner/page_render.h"
#include "bench/scan_pages.h"
#include "scanner/tolk_api.h"
#include "win/files.h"

namespace {

constexpr float kA4Width = 8.27f, kA4Height = 11.69f;
constexpr int kDpi = 300;

double Now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / f.QuadPart;
}

double PeakMegabytes() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return pmc.PeakPagefileUsage / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::atoi(argv[1]) : 10;
  CopyFileA("VirtualScanner.ds", win::WindowsFile("twain_32\\sane.ds").c_str(), FALSE);
  const std::string profile = win::WindowsFile("VirtualScanner.ini");
  std::ofstream(profile, std::ios::binary) << "[Scanner]\r\nFeeder=1\r\nPages=" << pages
                                           << "\r\nPhysicalWidth=8.27\r\nPhysicalHeight=11.69\r\n";
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, "VirtualScanner.ini");

  struct Mode {
    const char* name;
    int pixelType, bitDepth;
  } modes[] = {{"black and white", 0, 1}, {"grey", 1, 8}, {"colour", 2, 24}};
  std::printf("%d A4 pages at %d dpi per mode\n", pages, kDpi);
  std::printf("%-16s %10s %10s %10s %12s %10s\n", "mode", "scan s", "render s", "pages/s", "library share", "peak MB");
  int status = 0;
  for (const Mode& m : modes) {
    // The virtual scanner alone: the same pages rendered into DIBs.
    vscan::PageSettings settings;
    settings.left = 0;
    settings.top = 0;
    settings.right = kA4Width;
    settings.bottom = kA4Height;
    settings.xdpi = settings.ydpi = kDpi;
    settings.pixelType = m.pixelType;
    const double r0 = Now();
    for (int p = 1; p <= pages; ++p) {
      auto dib = vscan::RenderDib(vscan::TestChart(p), settings);
      if (!dib) std::printf("render of page %d failed\n", p);
    }
    const double render = Now() - r0;

    HMODULE lib = LoadLibraryA("TolkTW32.dll");
    auto scan = lib ? reinterpret_cast<tolk::TolkScanToDibProc>(GetProcAddress(lib, MAKEINTRESOURCEA(tolk::kOrdScanToDib)))
                    : nullptr;
    if (!scan) {
      std::printf("TolkTW32.dll or its ordinal 3 is missing\n");
      return 1;
    }
    bench::g_pages = bench::g_empty = 0;
    const double s0 = Now();
    scan(1, 0, 0, 9999, 0, 9999, m.bitDepth, m.pixelType, 0, kDpi, 0, 1, 0, 0, 0, kA4Width, kA4Height, 0, nullptr,
         &bench::TakePage);
    const double total = Now() - s0;
    FreeLibrary(lib);
    if (bench::g_pages != pages || bench::g_empty) {
      std::printf("%s: %d pages, %d empty (expected %d)\n", m.name, bench::g_pages, bench::g_empty, pages);
      status = 1;
    }
    const double share = total > 0 ? (total - render) / total : 0;
    std::printf("%-16s %10.2f %10.2f %10.2f %11.0f%% %10.1f\n", m.name, total, render, bench::g_pages / total,
                100.0 * share, PeakMegabytes());
    std::printf("%-16s scan time / render time = %.2f\n", "", render > 0 ? total / render : 0);
  }
  DeleteFileA(profile.c_str());
  return status;
}
