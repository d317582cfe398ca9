// Shared by the tests of our image libraries under Wine: loading a library
// and its entries, fixture paths, bitmaps made and inspected with GDI.
#pragma once
#include "outside/imagecodecs/imagelib_api.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace imagelib::testing {

class Library {
 public:
  // module_ stays null when the load fails, and the destructor then frees nothing. Callers should
  // check module() before asking for entries.
  explicit Library(const char* name) : module_(LoadLibraryA(name)) {}
  ~Library() {
    if (module_) FreeLibrary(module_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  HMODULE module() const { return module_; }
  // Entry returns whatever GetProcAddress finds, cast to the function pointer type T through
  // void*. A name the module does not export gives a null T.
  template <class T>
  T Entry(const char* name) const {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  // The library's own text for an error code.
  std::string ErrorText(int code) const {
    char buf[256] = {};
    // The code is cut to 16 bits and read as unsigned to form the string id. For example, -3
    // becomes int16 -3 and then 65533, and 7 stays 7. Text longer than 255 characters is cut to
    // fit buf.
    LoadStringA(module_, UINT(uint16_t(int16_t(code))), buf, sizeof buf);
    return buf;
  }

 private:
  HMODULE module_;
};

// The path is relative to the current directory.
inline std::string Fixture(const std::string& name) { return "imagecodecs-fixtures\\" + name; }

inline std::string TempPath(const std::string& name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  // The process id keeps concurrent runs apart. GetTempPathA's result ends in a backslash, so the
  // name is appended directly.
  return std::string(dir) + "imagecodecs-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

// A missing file yields an empty vector.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // trunc shortens an existing file, so only the new bytes remain.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Colour {
  uint8_t r, g, b;
  bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The pixels of any bitmap as seen through GDI at 24 bits, top row first.
inline std::vector<Colour> Pixels(HBITMAP bitmap, int* width = nullptr, int* height = nullptr) {
  BITMAP bm{};
  GetObject(bitmap, sizeof bm, &bm);
  if (width) *width = bm.bmWidth;
  if (height) *height = bm.bmHeight;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = bm.bmWidth;
  // A negative height asks GDI for rows top-down, matching the order of the returned vector.
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  // 24-bit DIB rows are padded to a multiple of 4 bytes, e.g. width 7 needs 21 bytes and gets 24.
  const int stride = ((bm.bmWidth * 3 + 3) / 4) * 4;
  std::vector<uint8_t> raw(size_t(stride) * bm.bmHeight);
  // GetDIBits needs a device context. Indexed bitmaps are expanded to 24 bits through their colour
  // table.
  HDC dc = CreateCompatibleDC(nullptr);
  GetDIBits(dc, bitmap, 0, UINT(bm.bmHeight), raw.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  std::vector<Colour> out;
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x) {
      const uint8_t* p = &raw[size_t(y) * stride + x * 3];
      // DIB pixels are stored blue, green, red.
      out.push_back({p[2], p[1], p[0]});
    }
  return out;
}

inline int BitsOf(HBITMAP bitmap) {
  BITMAP bm{};
  GetObject(bitmap, sizeof bm, &bm);
  // Total bits per pixel: bits per plane times planes.
  return bm.bmBitsPixel * bm.bmPlanes;
}

// A DIB section of `bits` with the given colour table, pixel (x, y) taking
// index pick(x, y) (or, at 24 bits, that entry's colour).
template <class Pick>
HBITMAP MakeBitmap(int width, int height, int bits, const std::vector<Colour>& table, Pick pick) {
  // The header is followed by room for a full 256-entry colour table, so the cast to BITMAPINFO
  // sees the table right after it.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[256];
  } bi{};
  bi.h.biSize = sizeof(BITMAPINFOHEADER);
  bi.h.biWidth = width;
  bi.h.biHeight = -height;
  bi.h.biPlanes = 1;
  bi.h.biBitCount = WORD(bits);
  // Only indexed depths declare a colour count. At 24 bits the table only supplies pixel colours.
  if (bits <= 8) bi.h.biClrUsed = DWORD(table.size());
  // Entries past 256 are dropped. RGBQUAD holds blue, green, red and a reserved zero.
  for (size_t i = 0; i < table.size() && i < 256; ++i) bi.c[i] = {table[i].b, table[i].g, table[i].r, 0};
  void* mem = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &mem, nullptr, 0);
  // Rows are padded to 32 bits. For example, 9 pixels at 1 bit round up to 4 bytes, and 7 pixels
  // at 24 bits to 24 bytes.
  const int stride = ((width * bits + 31) / 32) * 4;
  auto* p = static_cast<uint8_t*>(mem);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = pick(x, y);
      uint8_t* row = p + size_t(y) * stride;
      switch (bits) {
        // Any nonzero index sets the bit, and the leftmost pixel of each byte is bit 0x80.
        case 1: if (v) row[x / 8] |= uint8_t(0x80 >> (x % 8)); break;
        // Even x goes in the high nibble and odd x in the low one.
        case 4: row[x / 2] |= uint8_t(x % 2 ? v : v << 4); break;
        case 8: row[x] = uint8_t(v); break;
        // Every depth other than 1, 4 and 8 is written as 3 bytes of the table colour, in BGR
        // order.
        default: row[x * 3] = table[size_t(v)].b; row[x * 3 + 1] = table[size_t(v)].g; row[x * 3 + 2] = table[size_t(v)].r;
      }
    }
  // Flushes GDI's batched calls before the bitmap is handed to the caller.
  GdiFlush();
  return bmp;
}

// Deletes the bitmap and palette a reader handed out.
struct ReadResult {
  // The destructor deletes whichever of bitmap and palette is set, so this struct owns both.
  int16_t code = 0;
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  ~ReadResult() {
    if (bitmap) DeleteObject(bitmap);
    if (palette) DeleteObject(palette);
  }
};

}  // namespace imagelib::testing
