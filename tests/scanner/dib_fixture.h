// Small packed DIBs built byte by byte for the scanner tests: any header
// kind, depth, colour table and orientation, with a known pixel pattern.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tolk {

struct DibShape {
  uint32_t headerSize;
  int32_t width;
  int32_t height;  // negative: top-down
  uint16_t bitCount;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  int32_t tableEntries = -1;  // entries actually stored; -1: as the header implies
  bool withPixels = true;
};

inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

inline size_t DibStride(const DibShape& s) {
  return s.width <= 0 ? 0 : ((static_cast<size_t>(s.width) * s.bitCount + 31) / 32) * 4;
}

inline size_t DibTableEntries(const DibShape& s) {
  if (s.tableEntries >= 0) return static_cast<size_t>(s.tableEntries);
  if (s.headerSize == 12) return s.bitCount <= 8 ? size_t{1} << s.bitCount : 0;
  if (s.clrUsed) return s.clrUsed;
  return s.bitCount <= 8 ? size_t{1} << s.bitCount : 0;
}

// Offset of the colour table (after the header and any colour masks).
inline size_t DibTableOffset(const DibShape& s) {
  return s.headerSize + (s.headerSize == 40 && s.compression == 3 ? 12 : 0);
}

inline size_t DibBitsOffset(const DibShape& s) {
  return DibTableOffset(s) + DibTableEntries(s) * (s.headerSize == 12 ? 3 : 4);
}

// Pixel byte i of the pattern every fixture carries.
inline uint8_t PatternByte(size_t i) { return static_cast<uint8_t>(i * 7 + 1); }

inline std::vector<uint8_t> MakeDib(const DibShape& s) {
  const size_t rows = static_cast<size_t>(std::abs(static_cast<long>(s.height)));
  const size_t pixels = s.withPixels ? DibStride(s) * rows : 0;
  std::vector<uint8_t> b(DibBitsOffset(s) + pixels, 0);
  Put32(b, 0, s.headerSize);
  if (s.headerSize == 12) {
    Put16(b, 4, static_cast<uint16_t>(s.width));
    Put16(b, 6, static_cast<uint16_t>(s.height));
    Put16(b, 8, 1);
    Put16(b, 10, s.bitCount);
  } else if (b.size() >= 40) {
    Put32(b, 4, static_cast<uint32_t>(s.width));
    Put32(b, 8, static_cast<uint32_t>(s.height));
    Put16(b, 12, 1);
    Put16(b, 14, s.bitCount);
    Put32(b, 16, s.compression);
    Put32(b, 32, s.clrUsed);
    if (s.compression == 3) {
      // 5-6-5 for 16 bits, 8-8-8 for 32 bits.
      const uint32_t masks16[3] = {0xF800, 0x07E0, 0x001F};
      const uint32_t masks32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
      const uint32_t* m = s.bitCount == 16 ? masks16 : masks32;
      const size_t at = 40;  // after a plain header; inside larger ones at the same place
      for (int i = 0; i < 3; ++i) Put32(b, at + 4 * i, m[i]);
    }
  }
  // A grey ramp as the colour table.
  const size_t entries = DibTableEntries(s);
  const size_t entrySize = s.headerSize == 12 ? 3 : 4;
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t v = entries > 1 ? static_cast<uint8_t>(i * 255 / (entries - 1)) : 0;
    for (size_t k = 0; k < 3; ++k) b[DibTableOffset(s) + i * entrySize + k] = v;
  }
  // 8-bit indexes stay inside a short colour table.
  const bool shortTable = s.bitCount == 8 && entries > 0 && entries < 256;
  for (size_t i = 0; i < pixels; ++i)
    b[DibBitsOffset(s) + i] = shortTable ? static_cast<uint8_t>(PatternByte(i) % entries) : PatternByte(i);
  return b;
}

// Colour table entry `index` (stored blue, green, red).
inline void SetTableEntry(std::vector<uint8_t>& dib, size_t tableOffset, size_t index, uint8_t red, uint8_t green,
                          uint8_t blue) {
  dib[tableOffset + index * 4] = blue;
  dib[tableOffset + index * 4 + 1] = green;
  dib[tableOffset + index * 4 + 2] = red;
}

}  // namespace tolk
