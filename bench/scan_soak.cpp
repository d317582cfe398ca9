// Soak benchmark of the scanner library as the copier uses it: every copy
// loads TolkTW32.dll, scans one page through _TolkScanToDib, deletes the
// page's bitmap and frees the library again. Prints the process's private
// memory after every copy, so that memory held past a copy shows as a line
// that keeps rising. "once" loads the library a single time for all copies.
//   scan_soak.exe [copies] [dpi] [reload|once]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/scan_pages.h"
#include "scanner/tolk_api.h"
#include "win/files.h"

namespace {

constexpr float kA4Width = 8.27f, kA4Height = 11.69f;

// The process's private memory (its commit charge, which Wine takes from
// the process's anonymous resident memory) and working set.
PROCESS_MEMORY_COUNTERS Counters() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return pmc;
}
double PrivateMegabytes() { return Counters().PagefileUsage / (1024.0 * 1024.0); }
double WorkingSetMegabytes() { return Counters().WorkingSetSize / (1024.0 * 1024.0); }

tolk::TolkScanToDibProc Bind(HMODULE lib) {
  return lib ? reinterpret_cast<tolk::TolkScanToDibProc>(GetProcAddress(lib, MAKEINTRESOURCEA(tolk::kOrdScanToDib)))
             : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const int copies = argc > 1 ? std::atoi(argv[1]) : 50;
  const int dpi = argc > 2 ? std::atoi(argv[2]) : 150;
  const bool once = argc > 3 && std::strcmp(argv[3], "once") == 0;
  CreateDirectoryA(win::WindowsFile("twain_32").c_str(), nullptr);
  CopyFileA("VirtualScanner.ds", win::WindowsFile("twain_32\\sane.ds").c_str(), FALSE);
  const std::string profile = win::WindowsFile("VirtualScanner.ini");
  std::ofstream(profile, std::ios::binary) << "[Scanner]\r\nPhysicalWidth=8.27\r\nPhysicalHeight=11.69\r\n";
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, "VirtualScanner.ini");

  std::printf("%d copies of one A4 colour page at %d dpi, library %s\n", copies, dpi,
              once ? "loaded once" : "loaded for every copy");
  std::printf("%6s %12s %12s %12s\n", "copy", "private MB", "growth MB", "working MB");
  const double start = PrivateMegabytes();
  double atFive = 0;
  HMODULE kept = once ? LoadLibraryA("TolkTW32.dll") : nullptr;
  int status = 0;
  for (int copy = 1; copy <= copies; ++copy) {
    HMODULE lib = once ? kept : LoadLibraryA("TolkTW32.dll");
    tolk::TolkScanToDibProc scan = Bind(lib);
    if (!scan) {
      std::printf("TolkTW32.dll or its ordinal 3 is missing\n");
      return 1;
    }
    scan(1, 0, 0, 9999, 0, 9999, 24, 2, 0, dpi, 0, 0, 0, 0, 0, kA4Width, kA4Height, 0, nullptr, &bench::TakePage);
    if (!once) FreeLibrary(lib);
    const double now = PrivateMegabytes();
    if (copy == 5) atFive = now;
    std::printf("%6d %12.1f %12.1f %12.1f\n", copy, now, now - start, WorkingSetMegabytes());
    std::fflush(stdout);
  }
  if (once) FreeLibrary(kept);
  if (bench::g_pages != copies || bench::g_empty) {
    std::printf("%d pages, %d empty (expected %d)\n", bench::g_pages, bench::g_empty, copies);
    status = 1;
  }
  if (copies > 5) {
    const double last = PrivateMegabytes();
    std::printf("growth from copy 5 to copy %d: %.1f MB (%.2f MB per copy)\n", copies, last - atFive,
                (last - atFive) / (copies - 5));
  }
  DeleteFileA(profile.c_str());
  return status;
}
