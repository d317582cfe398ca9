/*
 * Wraps a packed DIB reached through dib_, reads its header fields at fixed offsets, and builds a
 * logical palette from its colour table on demand. FromBitmap fills it by converting a picture to
 * a DIB of a chosen depth. FromFewColours packs a bottom-up 24-bit DIB section into an indexed
 * DIB. Both lock a movable block and pass its pointer to SetDib, which first releases the previous
 * DIB and palette.
 */
#include "image/dib.h"

#include <cstring>
#include <vector>

#include "image/bitmap.h"
#include "image/dibrules.h"
#include "image/imagelib.h"

namespace image {

namespace {

uint32_t Field32(const uint8_t* dib, int offset) {
  uint32_t v = 0;
  std::memcpy(&v, dib + offset, sizeof v);
  return v;
}

// Unlocks the block behind p as often as it is locked, then frees it.
void FreeLockedBlock(const void* p) {
  // GlobalHandle recovers the block from the pointer that GlobalLock gave. If it yields null,
  // nothing is freed.
  HGLOBAL block = ::GlobalHandle(p);
  if (!block) return;
  while ((::GlobalFlags(block) & GMEM_INVALID_HANDLE) == 0 && (::GlobalFlags(block) & GMEM_LOCKCOUNT) > 0)
    ::GlobalUnlock(block);
  ::GlobalFree(block);
}

}  // namespace

ILTDib::~ILTDib() { Release(); }

void ILTDib::Release() {
  // The DIB is freed only when OwnsDib is set. dib_ itself is not cleared here; SetDib overwrites
  // it.
  if (OwnsDib && dib_) FreeLockedBlock(dib_);
  // The palette belongs to the DIB it was made from, owned or not.
  if (palette_) ::DeleteObject(palette_);
  palette_ = nullptr;
}

void ILTDib::SetDib(uint8_t* p) {
  Release();
  dib_ = p;
}

int32_t ILTDib::DibWidth() const { return dib_ ? int32_t(Field32(dib_, 4)) : 0; }
int32_t ILTDib::DibHeight() const { return dib_ ? int32_t(Field32(dib_, 8)) : 0; }

uint32_t ILTDib::ColorCount() const {
  if (!dib_) return 0;
  // Offset 32 holds biClrUsed; when it is 0, the count follows from biBitCount at offset 14.
  const uint32_t used = Field32(dib_, 32);
  if (used > 0) return used;
  uint16_t bits = 0;
  std::memcpy(&bits, dib_ + 14, sizeof bits);
  return uint32_t(ColorsForBits(bits));
}

// This is the header plus four bytes per colour entry. A 16-colour DIB adds 64 bytes, and DibBits
// points just past them.
uint32_t ILTDib::HeaderSize() const { return dib_ ? kDibInfoHeaderSize + 4 * ColorCount() : 0; }

uint8_t* ILTDib::DibBits() const { return dib_ ? dib_ + HeaderSize() : nullptr; }

HPALETTE ILTDib::EnsurePalette() {
  if (!palette_ && dib_) palette_ = MakePalette(dib_);
  return palette_;
}

HPALETTE MakePalette(const uint8_t* dib) {
  uint32_t n = Field32(dib, 32);
  if (n == 0) {
    uint16_t bits = 0;
    std::memcpy(&bits, dib + 14, sizeof bits);
    n = uint32_t(ColorsForBits(bits));
  }
  // Two colours or fewer give no palette, and more than 65535 would not fit palNumEntries, a WORD.
  if (n <= 2 || n > 65535) return nullptr;
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY), 0);
  auto* pal = reinterpret_cast<LOGPALETTE*>(block.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = WORD(n);
  HWND focus = ::GetFocus();
  HDC dc = ::GetDC(focus);
  const int systemSize = dc ? ::GetDeviceCaps(dc, SIZEPALETTE) : 0;
  // A 16-colour DIB on a palette display takes the display's first eight and last eight system
  // entries instead of its own table.
  if (n == 16 && systemSize > 15) {
    // The display's sixteen static colours.
    ::GetSystemPaletteEntries(dc, 0, 8, pal->palPalEntry);
    ::GetSystemPaletteEntries(dc, UINT(systemSize - 8), 8, pal->palPalEntry + 8);
  } else {
    const uint8_t* table = dib + kDibInfoHeaderSize;  // blue, green, red, reserved
    for (uint32_t i = 0; i < n; ++i) {
      pal->palPalEntry[i].peRed = table[4 * i + 2];
      pal->palPalEntry[i].peGreen = table[4 * i + 1];
      pal->palPalEntry[i].peBlue = table[4 * i];
      pal->palPalEntry[i].peFlags = 0;
    }
  }
  if (dc) ::ReleaseDC(focus, dc);
  return ::CreatePalette(pal);
}

bool ILTDib::FromBitmap(const Bitmap& bitmap, int bits) {
  if (bitmap.Empty()) return false;
  // The old DIB and palette are dropped before converting, so on failure the object holds no DIB.
  SetDib(nullptr);
  HGLOBAL memory = nullptr;
  if (!DdbToDib(bitmap, nullptr, DibBitsFor(bits), memory, this) || !memory) {
    if (memory) ::GlobalFree(memory);
    return false;
  }
  auto* p = static_cast<uint8_t*>(::GlobalLock(memory));
  // Only a block that holds the header, table and rows its header names
  // is handed on: StretchDIBits would read past a shorter one.
  if (!p || !ReadDibLayout(p, ::GlobalSize(memory)).fits) {
    if (p) ::GlobalUnlock(memory);
    ::GlobalFree(memory);
    return false;
  }
  SetDib(p);
  // DdbToDib is given this object. Any palette left from the conversion is dropped, so
  // EnsurePalette builds one from the new block's table.
  if (palette_) ::DeleteObject(palette_);
  palette_ = nullptr;
  EnsurePalette();
  return true;
}

bool ILTDib::FromFewColours(const Bitmap& bitmap) {
  if (bitmap.Empty()) return false;
  DIBSECTION section{};
  // Only an uncompressed, bottom-up, 24-bit DIB section with bits is packed. GdiFlush then makes
  // pending drawing reach those bits before they are read.
  if (::GetObject(bitmap.Handle(), sizeof section, &section) != sizeof section || !section.dsBm.bmBits ||
      section.dsBm.bmBitsPixel != 24 || section.dsBmih.biCompression != BI_RGB || section.dsBm.bmWidth <= 0 ||
      section.dsBm.bmHeight <= 0 || section.dsBmih.biHeight <= 0)
    return false;
  ::GdiFlush();
  FewColours few;
  if (!PackFewColours(static_cast<const uint8_t*>(section.dsBm.bmBits), size_t(section.dsBm.bmWidthBytes),
                      uint32_t(section.dsBm.bmWidth), uint32_t(section.dsBm.bmHeight), few))
    return false;
  // The block holds header, table and rows back to back, the layout that HeaderSize and DibBits
  // expect.
  const size_t size = size_t(kDibInfoHeaderSize) + few.table.size() + few.rows.size();
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return false;
  auto* p = static_cast<uint8_t*>(::GlobalLock(memory));
  if (!p) {
    ::GlobalFree(memory);
    return false;
  }
  BITMAPINFOHEADER header{};
  header.biSize = kDibInfoHeaderSize;
  header.biWidth = section.dsBm.bmWidth;
  header.biHeight = section.dsBmih.biHeight;  // bottom-up, as the section
  header.biPlanes = 1;
  header.biBitCount = WORD(few.bits);
  header.biCompression = BI_RGB;
  header.biSizeImage = DWORD(few.rows.size());
  // Each table entry is four bytes, so a 64-byte table records 16 colours, which ColorCount reads
  // back.
  header.biClrUsed = DWORD(few.table.size() / 4);
  header.biClrImportant = header.biClrUsed;
  std::memcpy(p, &header, sizeof header);
  std::memcpy(p + kDibInfoHeaderSize, few.table.data(), few.table.size());
  std::memcpy(p + kDibInfoHeaderSize + few.table.size(), few.rows.data(), few.rows.size());
  SetDib(p);
  EnsurePalette();
  return true;
}

}  // namespace image
