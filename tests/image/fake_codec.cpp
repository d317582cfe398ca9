// A stand-in codec library for the binding's tests, built twice (as the
// codec and as the TIFF library) with its own error texts each. Its
// "images" are small text files:
//   FAKEIMG <width> <height> <colour of page 1> [<colour of page 2> ...]
// padded to at least 30 bytes; colours as RRGGBB. A file whose first page
// colour is FAIL is damaged. writetiffile appends one line per page to
// the target ("PAGE <compression> <bits> <append> <width> <height>").
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "outside/imagecodecs/imagelib_api.h"

#define EXPORT extern "C" __declspec(dllexport)

namespace {

struct FakeImage {
  int width = 0, height = 0;
  std::vector<std::string> pages;
};

int16_t Parse(const char* file, FakeImage& img) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  std::string magic;
  in >> magic >> img.width >> img.height;
  if (magic != "FAKEIMG" || img.width <= 0 || img.height <= 0) return -2;
  std::string colour;
  while (in >> colour && colour != ".") img.pages.push_back(colour);
  if (img.pages.empty() || img.pages[0] == "FAIL") return -2;
  if (img.pages[0] == "CRASH") *static_cast<volatile int*>(nullptr) = 1;  // a faulty library
  return 1;
}

HBITMAP Make(int w, int h, const std::string& rrggbb) {
  unsigned rgb = std::strtoul(rrggbb.c_str(), nullptr, 16);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* p = static_cast<uint8_t*>(bits);
  const int stride = ((w * 24 + 31) / 32) * 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      p[y * stride + x * 3 + 0] = rgb & 0xFF;
      p[y * stride + x * 3 + 1] = (rgb >> 8) & 0xFF;
      p[y * stride + x * 3 + 2] = (rgb >> 16) & 0xFF;
    }
  return bmp;
}

// 0, 50, 100; false when the caller asked to stop.
bool Progress(imagelib::ProgressProc progress, void* data) {
  for (int16_t p : {0, 50, 100})
    if (progress && progress(p, data) == 0) return false;
  return true;
}

int16_t Read(const char* file, int page, HBITMAP* bitmap, HPALETTE* palette, void* data,
             imagelib::ProgressProc progress) {
  *bitmap = nullptr;
  *palette = nullptr;
  FakeImage img;
  if (int16_t r = Parse(file, img); r <= 0) return r;
  if (page < 0 || page >= int(img.pages.size())) return -9;
  if (!Progress(progress, data)) return -6;
  *bitmap = Make(img.width, img.height, img.pages[size_t(page)]);
  return 1;
}

}  // namespace

// fileinfo and getdxfinfo also leave rubbish behind when they fail.
EXPORT int16_t WINAPI fileinfo(const char* file, char* format, int16_t* width, int16_t* height,
                               int16_t* bits, int16_t* pages, int16_t* colors, char* compression,
                               int32_t) {
  std::strcpy(format, "JUNK");
  std::strcpy(compression, "JUNK");
  *width = *height = *bits = *pages = *colors = 99;
  FakeImage img;
  if (int16_t r = Parse(file, img); r <= 0) return r;
  std::strcpy(format, "FAKE");
  std::strcpy(compression, "NONE");
  *width = int16_t(img.width);
  *height = int16_t(img.height);
  *bits = 24;
  *pages = int16_t(img.pages.size());
  *colors = 0;
  return 1;
}

EXPORT int16_t WINAPI readbmpfile(const char* file, int16_t, int16_t, HBITMAP* bitmap, HPALETTE* palette,
                                  void* data, imagelib::ProgressProc progress, int32_t) {
  return Read(file, 0, bitmap, palette, data, progress);
}

EXPORT int16_t WINAPI readjpgfile(const char* file, int16_t, int16_t scale, int16_t, HBITMAP* bitmap,
                                  HPALETTE* palette, void* data, imagelib::ProgressProc progress, int32_t) {
  if (scale != 1) return -8;
  return Read(file, 0, bitmap, palette, data, progress);
}

EXPORT int16_t WINAPI readtiffile(const char* file, int16_t, int16_t, int16_t page, int16_t, HBITMAP* bitmap,
                                  HPALETTE* palette, void* data, imagelib::ProgressProc progress, int32_t) {
  return Read(file, page, bitmap, palette, data, progress);
}

// On failure the outputs are left with rubbish, as a careless library
// might: the binding must not pass it on.
EXPORT int16_t WINAPI getinfo(const char* file, int16_t page, int32_t* width, int32_t* height,
                              int16_t* compression, int32_t* xdpi, int16_t* pageCount, int16_t* bits) {
  *width = *height = 7777;
  *compression = 5;
  *xdpi = 0;
  *pageCount = 99;
  *bits = 99;
  FakeImage img;
  if (int16_t r = Parse(file, img); r <= 0) return r;
  if (page < 0 || page >= int(img.pages.size())) return -9;
  *width = img.width;
  *height = img.height;
  *pageCount = int16_t(img.pages.size());
  *bits = 24;
  return 1;
}

EXPORT int16_t WINAPI getdxfinfo(const char* file, int16_t* width, int16_t* height, int16_t* bits) {
  *width = *height = *bits = 99;
  FakeImage img;
  if (int16_t r = Parse(file, img); r <= 0) return r;
  *width = int16_t(img.width);
  *height = int16_t(img.height);
  *bits = 24;
  return 1;
}

EXPORT int16_t WINAPI writetiffile(const char* file, int16_t compression, int16_t bits, int16_t append,
                                   HBITMAP bitmap, HPALETTE, void* data, imagelib::ProgressProc progress,
                                   int32_t) {
  BITMAP bm{};
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return -8;
  if (!Progress(progress, data)) return -6;
  FILE* f = std::fopen(file, append ? "ab" : "wb");
  if (!f) return -7;
  std::fprintf(f, "PAGE %d %d %d %ld %ld\n", compression, bits, append, long(bm.bmWidth), long(bm.bmHeight));
  std::fclose(f);
  return 1;
}

EXPORT int16_t WINAPI writetag(const char* file, int32_t page, int32_t tag, int32_t value) {
  if (tag == 259) return -11;
  FILE* f = std::fopen(file, "ab");
  if (!f) return -7;
  std::fprintf(f, "TAG %ld %ld %ld\n", long(page), long(tag), long(value));
  std::fclose(f);
  return 1;
}
