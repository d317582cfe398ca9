// The floor of a copy job's printing: a plain print job that sends the
// same page bitmaps as the copier (the virtual scanner's test chart pages,
// rendered at the same frame, resolution and pixel type) to the default
// printer, collated, with StartDoc, StretchDIBits and EndDoc at the same
// printed size. Prints the milliseconds spent in the print calls alone
// (rendering a page is left out) and the printed size.
//   copy_print.exe <pixel type 0|1|2> <dpi> <pages> <copies>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "copier/copylayout.h"
#include "copier/millimetres.h"
#include "outside/virtualscanner/chart.h"
#include "outside/virtualscanner/page_render.h"

namespace {

// The copier's default copy and print size (the first slot of Trc3.Lng).
const int kWidthMm = 210;
const int kHeightMm = 297;

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: copy_print <pixel type> <dpi> <pages> <copies>\n");
    return 2;
  }
  const int pixelType = std::atoi(argv[1]);
  const int dpi = std::atoi(argv[2]);
  const int pages = std::atoi(argv[3]);
  const int copies = std::atoi(argv[4]);

  wchar_t name[256];
  DWORD size = 256;
  if (!GetDefaultPrinterW(name, &size)) {
    std::fprintf(stderr, "no default printer\n");
    return 1;
  }
  HDC dc = CreateDCW(L"WINSPOOL", name, nullptr, nullptr);
  if (!dc) return 1;
  const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  const int pageWidth = GetDeviceCaps(dc, HORZRES), pageHeight = GetDeviceCaps(dc, VERTRES);

  // The scan frame and printed size, as the copier computes them.
  const double copyWidth = copier::MillimetresToInches(kWidthMm);
  const double copyHeight = copier::MillimetresToInches(kHeightMm);
  const copier::ScanFrame frame = copier::CenteredScanFrame(
      copyWidth, copyHeight, static_cast<float>(pageWidth) / dpiX, static_cast<float>(pageHeight) / dpiY);
  vscan::PageSettings settings;
  settings.left = frame.left;
  settings.top = frame.top;
  settings.right = frame.right;
  settings.bottom = frame.bottom;
  settings.xdpi = settings.ydpi = dpi;
  settings.pixelType = pixelType;

  auto render = [&](int page) {
    return vscan::RenderDib(vscan::TestChart(page), settings);
  };
  std::vector<uint8_t> first = *render(1);
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(first.data());
  copier::PrintLayoutInput in;
  in.copyHeightMm = kHeightMm;
  in.printWidthMm = kWidthMm;
  in.printHeightMm = kHeightMm;
  in.sameSize = true;
  in.percent = in.naturalPercent = 100;
  in.dpiX = dpiX;
  in.dpiY = dpiY;
  in.pageWidth = pageWidth;
  in.pageHeight = pageHeight;
  in.sheetFeed = true;
  in.scanResolution = dpi;
  in.scannedHeight = header->biHeight;
  const copier::PrintSize printed = copier::ComputePrintSize(in);

  double printing = 0;
  LARGE_INTEGER t0, t1;
  QueryPerformanceCounter(&t0);
  DOCINFOW info = {};
  info.cbSize = sizeof info;
  info.lpszDocName = L"Plain print job";
  if (StartDocW(dc, &info) <= 0) return 1;
  QueryPerformanceCounter(&t1);
  printing += Milliseconds(t0, t1);
  for (int copy = 1; copy <= copies; ++copy) {
    for (int page = pages; page >= 1; --page) {
      std::vector<uint8_t> dib = *render(page);
      const auto* bmi = reinterpret_cast<const BITMAPINFO*>(dib.data());
      const int colours = bmi->bmiHeader.biBitCount <= 8 ? 1 << bmi->bmiHeader.biBitCount : 0;
      const uint8_t* bits = dib.data() + bmi->bmiHeader.biSize + colours * sizeof(RGBQUAD);
      QueryPerformanceCounter(&t0);
      StartPage(dc);
      StretchDIBits(dc, 0, 0, printed.width, printed.height, 0, 0, bmi->bmiHeader.biWidth,
                    bmi->bmiHeader.biHeight, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
      EndPage(dc);
      QueryPerformanceCounter(&t1);
      printing += Milliseconds(t0, t1);
    }
  }
  QueryPerformanceCounter(&t0);
  EndDoc(dc);
  DeleteDC(dc);
  QueryPerformanceCounter(&t1);
  printing += Milliseconds(t0, t1);
  std::printf("%.1f %dx%d\n", printing, printed.width, printed.height);
  return 0;
}
