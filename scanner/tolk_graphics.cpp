/*
 * Turns one scanned page, a packed DIB, into a GDI bitmap for the host. Prepare sets the page's
 * minimum width and height and clears the last result; BuildBitmap then validates the block with
 * ParseDib, realises the page palette on the device context of the window that was in the
 * foreground when the object was built, optionally inverts the pixels in place, and creates either
 * a DIB section (bitmap kind 1) or a device-dependent bitmap. A page smaller than the minimum is
 * copied into a larger white bitmap. Any failure leaves an error text and an empty bitmap.
 */
#include "scanner/tolk_graphics.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "scanner/dib_layout.h"
#include "win/handles.h"

namespace tolk {

namespace {

// A palette selected into a device context and realised for the time a
// page is built; selected out and deleted afterwards.
class RealisedPalette {
 public:
  // The palette is created first and then selected; the members' destructors undo both when the
  // page is done.
  RealisedPalette(HDC dc, const std::vector<PaletteColour>& colours)
      : palette_(Create(colours)), selected_(dc, palette_.Get(), true) {}
  HPALETTE Get() const { return palette_.Get(); }

 private:
  static HPALETTE Create(const std::vector<PaletteColour>& colours) {
    // No colours means no palette handle.
    if (colours.empty()) return nullptr;
    std::vector<uint8_t> memory(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(memory.data());
    // 0x300 is the version LOGPALETTE requires.
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
      log->palPalEntry[i] = PALETTEENTRY{colours[i].red, colours[i].green, colours[i].blue, 0};
    return CreatePalette(log);
  }
  // Declared before selected_, so it is destroyed after it: the palette is selected out before it
  // is deleted.
  win::PaletteHandle palette_;
  win::PaletteGuard selected_;
};

// Header, masks and colour table as GDI reads them: a core header becomes
// an info header with 4-byte colour entries, and the colour count is the
// one the layout checked, so GDI never reads past what was validated.
std::vector<uint8_t> NormalisedInfo(const uint8_t* dib, const DibLayout& d) {
  // A core header becomes a 40-byte info header; larger headers are copied as they are, with their
  // masks.
  const size_t header = d.headerSize == kCoreHeaderSize ? kInfoHeaderSize : d.headerSize;
  std::vector<uint8_t> info(header + d.masksSize + static_cast<size_t>(d.colourCount) * 4);
  if (d.headerSize == kCoreHeaderSize) {
    BITMAPINFOHEADER h{};
    h.biSize = kInfoHeaderSize;
    h.biWidth = d.width;
    h.biHeight = d.height;
    h.biPlanes = 1;
    h.biBitCount = d.bitCount;
    h.biCompression = BI_RGB;
    std::memcpy(info.data(), &h, sizeof h);
  } else {
    // Copies only the header and masks; the colour table is rebuilt below from the validated
    // entries.
    std::memcpy(info.data(), dib, header + d.masksSize);
  }
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  // biClrUsed is set to the checked count so GDI reads exactly the entries copied; biSizeImage 0
  // lets GDI derive the size of the uncompressed rows.
  h->biClrUsed = d.colourCount;
  h->biSizeImage = 0;
  for (uint32_t i = 0; i < d.colourCount; ++i) {
    const uint8_t* src = dib + d.colourTableOffset + static_cast<size_t>(i) * d.entrySize;
    uint8_t* dst = info.data() + header + d.masksSize + static_cast<size_t>(i) * 4;
    // Core entries are 3 bytes (blue, green, red) and info entries 4; both become 4 with a zero
    // fourth byte.
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    dst[3] = 0;
  }
  return info;
}

// Index of the table colour nearest to white.
uint32_t WhiteIndex(const std::vector<uint8_t>& info, const DibLayout& d) {
  // The header length is recovered from the vector's size, since a core header was widened to 40
  // bytes.
  const size_t header = info.size() - d.masksSize - static_cast<size_t>(d.colourCount) * 4;
  const uint8_t* table = info.data() + header + d.masksSize;
  uint32_t best = 0;
  int bestSum = -1;
  for (uint32_t i = 0; i < d.colourCount; ++i) {
    const int sum = table[i * 4] + table[i * 4 + 1] + table[i * 4 + 2];
    // Strictly greater keeps the first of equal colours: a table of black, white, white gives 1.
    if (sum > bestSum) {
      bestSum = sum;
      best = i;
    }
  }
  return best;
}

// A DIB section of the same format at a larger size: white (for indexed
// pixels the table's lightest colour) with the old page in its top left
// corner.
HBITMAP EnlargedSection(HDC dc, HBITMAP old, std::vector<uint8_t> info, const DibLayout& d,
                        uint32_t width, uint32_t height) {
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  const bool topDown = d.height < 0;
  // info is this function's own copy, so resizing it leaves the caller's header untouched.
  h->biWidth = static_cast<LONG>(width);
  h->biHeight = topDown ? -static_cast<LONG>(height) : static_cast<LONG>(height);
  void* bitsPtr = nullptr;
  HBITMAP grown = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bitsPtr,
                                   nullptr, 0);
  if (!grown || !bitsPtr) return grown;
  DIBSECTION oldSection{};
  if (GetObject(old, sizeof oldSection, &oldSection) != sizeof oldSection || !oldSection.dsBm.bmBits) {
    DeleteObject(grown);
    return nullptr;
  }
  // GDI must finish pending work before pixel memory is written directly.
  GdiFlush();
  const size_t newStride = ((static_cast<size_t>(width) * d.bitCount + 31) / 32) * 4;
  auto* dst = static_cast<uint8_t*>(bitsPtr);
  // Pixels of 16 bits and more are colours themselves, whatever table rides
  // along: all ones is white. Narrower pixels index their table.
  uint8_t fill = 0xFF;
  if (d.bitCount <= 8 && d.colourCount > 0) {
    const uint32_t white = WhiteIndex(info, d);
    fill = 0;
    // The white index is repeated across the byte: 4 bits with index 1 fills 0x11, 1 bit with
    // index 1 fills 0xFF.
    for (int shift = 0; shift < 8; shift += d.bitCount) fill |= static_cast<uint8_t>(white << shift);
  }
  std::memset(dst, fill, newStride * height);
  const auto* src = static_cast<const uint8_t*>(oldSection.dsBm.bmBits);
  const size_t bitsPerRow = static_cast<size_t>(d.width) * d.bitCount;
  const size_t whole = bitsPerRow / 8;
  const unsigned rest = static_cast<unsigned>(bitsPerRow % 8);
  for (uint32_t r = 0; r < d.absHeight; ++r) {
    // In a bottom-up DIB the top image row is the last in memory, so the page's top row goes to
    // the new bitmap's top row (height - 1 in memory), keeping the page at the top.
    const size_t from = (topDown ? r : d.absHeight - 1 - r) * d.stride;
    const size_t to = (topDown ? r : height - 1 - r) * newStride;
    std::memcpy(dst + to, src + from, whole);
    if (rest) {
      // For 3 leftover bits the mask is 0xE0: the top three bits come from the page, the rest keep
      // the fill.
      const uint8_t mask = static_cast<uint8_t>(0xFF00 >> rest);  // leftmost pixels first
      dst[to + whole] = static_cast<uint8_t>((src[from + whole] & mask) | (dst[to + whole] & ~mask));
    }
  }
  return grown;
}

// A device-dependent bitmap compatible with `dc`, white, with the old page
// in its top left corner.
HBITMAP EnlargedCompatible(HDC dc, HBITMAP old, uint32_t oldWidth, uint32_t oldHeight, uint32_t width,
                           uint32_t height) {
  HBITMAP grown = CreateCompatibleBitmap(dc, static_cast<int>(width), static_cast<int>(height));
  if (!grown) return nullptr;
  win::BitmapDc to(dc, grown);
  win::BitmapDc from(dc, old);
  if (!to.Get() || !from.Get()) {
    DeleteObject(grown);
    return nullptr;
  }
  RECT all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  // The whole new bitmap is painted white first, then the old page is copied to its top left.
  FillRect(to.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  BitBlt(to.Get(), 0, 0, static_cast<int>(oldWidth), static_cast<int>(oldHeight), from.Get(), 0, 0, SRCCOPY);
  return grown;
}

}  // namespace

// Each page's device context and palette are taken from this window.
TTolkGraphics::TTolkGraphics() : window_(GetForegroundWindow()) {}

void TTolkGraphics::Prepare(int32_t requiredWidth, int32_t requiredHeight) {
  // Non-positive sizes become 0, which no bitmap is smaller than, so no enlargement is asked.
  requiredWidth_ = requiredWidth > 0 ? static_cast<uint32_t>(requiredWidth) : 0;
  requiredHeight_ = requiredHeight > 0 ? static_cast<uint32_t>(requiredHeight) : 0;
  bitmap_.Reset();
  error_.clear();
}

bool TTolkGraphics::Fail(const std::string& why) {
  error_ = why;
  bitmap_.Reset();
  return false;
}

bool TTolkGraphics::BuildBitmap(uint8_t* dib, size_t size, bool invert, int32_t bitmapKind) {
  bitmap_.Reset();
  lastPalette_ = nullptr;
  DibLayout d;
  std::string why;
  if (!ParseDib(dib, size, d, why)) return Fail("malformed page: " + why);

  win::WindowDc dc(window_);
  if (!dc.Get()) return Fail("no device context");
  // PagePalette reads the colour table, which InvertPixels never touches; only the pixel bytes
  // from bitsOffset are inverted.
  RealisedPalette palette(dc.Get(), PagePalette(dib, d, invert));
  lastPalette_ = palette.Get();
  // Inversion rewrites the caller's pixel bytes in place, before any bitmap is made from them.
  if (invert) InvertPixels(dib, d);

  const std::vector<uint8_t> info = NormalisedInfo(dib, d);
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
  const uint8_t* bits = dib + d.bitsOffset;
  // Kind 1 keeps the DIB's own format in a section; any other kind gives a bitmap in the device
  // context's format, filled through CBM_INIT.
  if (bitmapKind == 1) {
    void* sectionBits = nullptr;
    HBITMAP section = CreateDIBSection(dc.Get(), bmi, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
    if (!section || !sectionBits) {
      if (section) DeleteObject(section);
      return Fail("cannot create the page's DIB section");
    }
    GdiFlush();
    // The section has the page's format, width and height, so its rows occupy the same imageBytes.
    std::memcpy(sectionBits, bits, d.imageBytes);
    bitmap_.Reset(section);
  } else {
    HBITMAP ddb = CreateDIBitmap(dc.Get(), &bmi->bmiHeader, CBM_INIT, bits, bmi, DIB_RGB_COLORS);
    if (!ddb) return Fail("cannot create the page's bitmap");
    bitmap_.Reset(ddb);
  }

  BITMAP bm{};
  if (!GetObject(bitmap_.Get(), sizeof bm, &bm)) return Fail("cannot read the page's bitmap");
  const uint32_t width = static_cast<uint32_t>(bm.bmWidth), height = static_cast<uint32_t>(bm.bmHeight);
  if (width < requiredWidth_ || height < requiredHeight_) {
    // Example: a 2400 by 3000 page with a minimum of 2550 by 3300 becomes 2550 by 3300, with white
    // strips at the right and bottom.
    const uint32_t w = std::max(width, requiredWidth_), h = std::max(height, requiredHeight_);
    HBITMAP grown = bitmapKind == 1 ? EnlargedSection(dc.Get(), bitmap_.Get(), info, d, w, h)
                                    : EnlargedCompatible(dc.Get(), bitmap_.Get(), width, height, w, h);
    if (!grown) return Fail("cannot enlarge the page's bitmap");
    bitmap_.Reset(grown);
  }
  return true;
}

}  // namespace tolk
