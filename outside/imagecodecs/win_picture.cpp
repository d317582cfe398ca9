/*
 * Converts the library's Picture to and from Windows GDI objects, and into a packed DIB in movable
 * global memory or a TIFF page description. FillInfo builds the header and colour table that the
 * bitmap and packed-DIB paths hand to GDI or copy out. Pictures keep their top row first, so the
 * writers flip rows into bottom-up DIBs and the reader asks GDI for top-down rows.
 */
#include "outside/imagecodecs/win_picture.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace imagelib {
namespace {

struct BitmapInfo256 {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// Negative height tells GDI the rows run top-down. The colour table takes at most 2^bits palette
// entries (2 for 1 bit even if the palette holds more) and is stored blue first.
void FillInfo(const Picture& p, BitmapInfo256& bi, bool bottomUp) {
  std::memset(&bi, 0, sizeof bi);
  bi.header.biSize = sizeof(BITMAPINFOHEADER);
  bi.header.biWidth = LONG(p.width);
  bi.header.biHeight = bottomUp ? LONG(p.height) : -LONG(p.height);
  bi.header.biPlanes = 1;
  bi.header.biBitCount = WORD(p.bits);
  bi.header.biCompression = BI_RGB;
  bi.header.biSizeImage = DWORD(p.stride * p.height);
  if (p.bits <= 8) {
    bi.header.biClrUsed = DWORD(std::min<size_t>(p.palette.size(), size_t(1) << p.bits));
    for (size_t i = 0; i < bi.header.biClrUsed; ++i)
      bi.colors[i] = RGBQUAD{p.palette[i].b, p.palette[i].g, p.palette[i].r, 0};
  }
}

// Null for more than 8 bits or an empty palette; the byte buffer is needed because LOGPALETTE ends
// in a variable-length entry array.
HPALETTE MakePalette(const Picture& p) {
  if (p.bits > 8 || p.palette.empty()) return nullptr;
  const size_t n = std::min<size_t>(p.palette.size(), 256);
  std::vector<uint8_t> mem(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(n);
  for (size_t i = 0; i < n; ++i)
    lp->palPalEntry[i] = PALETTEENTRY{p.palette[i].r, p.palette[i].g, p.palette[i].b, 0};
  return CreatePalette(lp);
}

}  // namespace

Result PictureToBitmap(const Picture& p, HBITMAP* bitmap, HPALETTE* palette) {
  *bitmap = nullptr;
  *palette = nullptr;
  BitmapInfo256 bi;
  FillInfo(p, bi, true);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS,
                                 &bits, nullptr, 0);
  if (!bmp || !bits) return ErrNoMemory;
  // The DIB is bottom-up, so picture row y lands at DIB row height-1-y.
  for (uint32_t y = 0; y < p.height; ++y)
    std::memcpy(static_cast<uint8_t*>(bits) + (p.height - 1 - y) * p.stride, p.Row(y), p.stride);
  GdiFlush();
  HPALETTE pal = nullptr;
  if (p.bits <= 8) {
    pal = MakePalette(p);
    // An empty palette at 8 bits or fewer also ends here as ErrNoMemory, after the bitmap is
    // freed.
    if (!pal) {
      DeleteObject(bmp);
      return ErrNoMemory;
    }
  }
  *bitmap = bmp;
  *palette = pal;
  return Ok;
}

Result BitmapToPicture(HBITMAP bitmap, HPALETTE palette, int bits, bool dither, Picture& out) {
  BITMAP bm{};
  if (!bitmap || GetObject(bitmap, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return ErrArgument;
  const int own = bm.bmBitsPixel * bm.bmPlanes;
  // Rounds the device depth up to one GetDIBits returns: 1 stays 1, 2 to 4 become 4, 5 to 8 become
  // 8, deeper becomes 24.
  const int ownDepth = own == 1 ? 1 : own <= 4 ? 4 : own <= 8 ? 8 : 24;
  if (bits == 0) bits = ownDepth;
  if (bits == 16 || bits == 32) bits = 24;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return ErrArgument;
  // Read at the bitmap's own depth when that keeps its colour table,
  // otherwise as 24 bits, then reduce ourselves.
  const int readBits = ownDepth <= 8 && ownDepth <= bits ? ownDepth : 24;
  Picture p;
  if (!p.Allocate(uint32_t(bm.bmWidth), uint32_t(bm.bmHeight), readBits)) return ErrTooLarge;
  BitmapInfo256 bi;
  // Top-down rows land in the picture's own order; biClrUsed is cleared so GDI fills the table for
  // the depth.
  FillInfo(p, bi, false);
  bi.header.biClrUsed = 0;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return ErrNoMemory;
  HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
  if (palette) RealizePalette(dc);
  const int lines = GetDIBits(dc, bitmap, 0, UINT(bm.bmHeight), p.pixels.data(),
                              reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
  if (palette) SelectPalette(dc, old, FALSE);
  DeleteDC(dc);
  if (lines != bm.bmHeight) return ErrArgument;
  if (readBits <= 8) {
    // GDI may report a smaller table; zero means all 2^readBits entries.
    const size_t n = bi.header.biClrUsed ? std::min<DWORD>(bi.header.biClrUsed, 256) : size_t(1) << readBits;
    for (size_t i = 0; i < n; ++i) p.palette.push_back({bi.colors[i].rgbRed, bi.colors[i].rgbGreen, bi.colors[i].rgbBlue});
  }
  // Example: a 24-bit bitmap asked for at 1 bit is read at 24 and reduced by ConvertDepth; an
  // 8-bit bitmap asked at 0 is moved out with its table.
  out = readBits == bits ? std::move(p) : ConvertDepth(p, bits, dither);
  return out.pixels.empty() ? ErrTooLarge : Ok;
}

Result PictureToPackedDib(const Picture& p, HGLOBAL* memory, int32_t* size) {
  *memory = nullptr;
  BitmapInfo256 bi;
  FillInfo(p, bi, true);
  const size_t colours = p.bits <= 8 ? bi.header.biClrUsed : 0;
  const size_t header = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
  const size_t total = header + p.stride * p.height;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, total);
  if (!mem) return ErrNoMemory;
  auto* dst = static_cast<uint8_t*>(GlobalLock(mem));
  if (!dst) {
    GlobalFree(mem);
    return ErrNoMemory;
  }
  std::memcpy(dst, &bi, header);
  for (uint32_t y = 0; y < p.height; ++y)
    std::memcpy(dst + header + (p.height - 1 - y) * p.stride, p.Row(y), p.stride);
  GlobalUnlock(mem);
  *memory = mem;
  if (size) *size = int32_t(total);
  return Ok;
}

TiffPageImage PictureToTiffPage(const Picture& p, std::vector<uint8_t>& rows) {
  TiffPageImage page;
  page.width = p.width;
  page.height = p.height;
  page.rowBytes = p.stride;
  if (p.bits == 24) {
    page.bitsPerSample = 8;
    page.samples = 3;
    page.photometric = Photometric::Rgb;
    rows = p.pixels;
    for (uint32_t y = 0; y < p.height; ++y) {
      uint8_t* r = rows.data() + y * p.stride;
      for (uint32_t x = 0; x < p.width; ++x) std::swap(r[x * 3], r[x * 3 + 2]);
    }
  } else if (p.bits == 1) {
    // Min-is-white: a set bit is a dark pixel.
    auto dark = [&](size_t i) {
      if (i >= p.palette.size()) return i == 0;
      const Rgb c = p.palette[i];
      return c.r * 299 + c.g * 587 + c.b * 114 < 128 * 1000;
    };
    const bool d0 = dark(0), d1 = dark(1);
    page.bitsPerSample = 1;
    page.photometric = Photometric::MinIsWhite;
    rows = p.pixels;
    // Makes a set bit mean dark: index 1 dark keeps the bits, index 0 dark inverts them, both dark
    // sets every bit, neither clears them.
    for (uint8_t& b : rows) b = uint8_t((d1 ? b : 0) | (d0 ? ~b : 0));
  } else {
    page.bitsPerSample = p.bits;
    const size_t n = size_t(1) << p.bits;
    // Grey only when the palette has exactly 2^bits evenly spaced greys, e.g. 0, 17, 34 ... 255
    // for 4 bits.
    bool grey = p.palette.size() == n;
    for (size_t i = 0; grey && i < n; ++i) {
      const uint8_t v = uint8_t(i * 255 / (n - 1));
      grey = p.palette[i] == Rgb{v, v, v};
    }
    rows = p.pixels;
    if (grey) {
      page.photometric = Photometric::MinIsBlack;
    } else {
      page.photometric = Photometric::Palette;
      // All reds, then all greens, then all blues as 16-bit levels; times 257 maps 255 to 65535.
      // Entries past the palette stay 0.
      page.colorMap.assign(3 * n, 0);
      for (size_t i = 0; i < n && i < p.palette.size(); ++i) {
        page.colorMap[i] = uint16_t(p.palette[i].r * 257);
        page.colorMap[n + i] = uint16_t(p.palette[i].g * 257);
        page.colorMap[2 * n + i] = uint16_t(p.palette[i].b * 257);
      }
    }
  }
  // The page points into rows, which must outlive it and not be resized.
  page.rows = rows.data();
  return page;
}

}  // namespace imagelib
