// ILTDib: one device-independent bitmap in packed form (40-byte info
// header, colour table and pixel bits in one block of locked global
// memory) with a logical palette made from its colour table. The printing
// path builds one from the picture and hands its header and bits to
// StretchDIBits.
#pragma once
#include <windows.h>

#include <cstdint>

namespace image {

class Bitmap;

class ILTDib {
 public:
  ILTDib() = default;
  ~ILTDib();
  ILTDib(const ILTDib&) = delete;
  ILTDib& operator=(const ILTDib&) = delete;

  // The packed DIB (info header first); nullptr when empty.
  uint8_t* Dib() const { return dib_; }
  HPALETTE DibPalette() const { return palette_; }
  // True after construction: the holder unlocks and frees the memory
  // behind Dib. Without it the DIB is only forgotten.
  bool OwnsDib = true;

  // Releases what is held (memory when owned, and the palette), then
  // holds p, the start of a packed DIB in locked global memory.
  void SetDib(uint8_t* p);

  int32_t DibWidth() const;
  int32_t DibHeight() const;
  // Colours used, else 2^bits for 1, 4 or 8 bits; 0 when empty.
  uint32_t ColorCount() const;
  // 40 + 4 x ColorCount; 0 when empty.
  uint32_t HeaderSize() const;
  // The pixel bits, right after the colour table; nullptr when empty.
  uint8_t* DibBits() const;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(dib_); }

  // The palette of the colour table, made on first use (0 for two colours
  // or fewer, and for DIBs without a table).
  HPALETTE EnsurePalette();

  // Packs the bitmap at a depth made from `bits` (1, 4, 8, 24 stay; 2 is
  // 1; 16 is 24; anything else 4) through the codec library. A bitmap
  // without a handle gives false and leaves the holder as it was; a failed
  // conversion, or a block that does not hold what its header says, gives
  // false and an empty holder.
  bool FromBitmap(const Bitmap& bitmap, int bits);
  // Packs a 24-bit bitmap of device-independent rows that holds at most
  // 256 colours at 1 or 8 bits, every pixel its own colour (see
  // PackFewColours). False, leaving the holder as it was, for any other
  // bitmap.
  bool FromFewColours(const Bitmap& bitmap);

 private:
  void Release();

  uint8_t* dib_ = nullptr;
  HPALETTE palette_ = nullptr;
};

// A logical palette for a packed DIB's colour table (see EnsurePalette).
HPALETTE MakePalette(const uint8_t* dib);

}  // namespace image
