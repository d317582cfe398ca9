#include "image/dibrules.h"

namespace image {

namespace {
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

int ColorsForBits(int bits) {
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

int16_t DibBitsFor(int bits) {
  switch (bits) {
    case 1: case 4: case 8: case 24: return int16_t(bits);
    case 2: return 1;
    case 16: return 24;
    default: return 4;
  }
}

int PrintDepthFor(int planesTimesBits) {
  const int depth = planesTimesBits & 0xFF;
  return (depth == 16 || depth == 32) ? 24 : depth;
}

DibLayout ReadDibLayout(const uint8_t* block, size_t blockSize) {
  DibLayout d;
  if (!block || blockSize < size_t(kDibInfoHeaderSize)) return d;
  d.width = int32_t(U32(block + 4));
  d.height = int32_t(U32(block + 8));
  d.bitCount = U16(block + 14);
  const uint32_t used = U32(block + 32);
  d.colorCount = used > 0 ? used : uint32_t(ColorsForBits(d.bitCount));
  d.headerSize = size_t(kDibInfoHeaderSize) + 4 * size_t(d.colorCount);
  const uint64_t w = d.width < 0 ? 0 : uint64_t(d.width);
  const uint64_t h = d.height < 0 ? 0 - uint64_t(int64_t(d.height)) : uint64_t(d.height);
  const uint64_t rowBytes = (w * d.bitCount + 31) / 32 * 4;
  // Compressed rows (RLE) state their size; plain rows are DWORD aligned.
  const uint64_t bits = U32(block + 16) != 0 ? U32(block + 20) : rowBytes * h;
  d.bitsSize = bits > uint64_t(SIZE_MAX) ? SIZE_MAX : size_t(bits);
  const uint32_t headerBytes = U32(block);
  d.fits = headerBytes == uint32_t(kDibInfoHeaderSize) && d.width > 0 && d.height != 0 &&
           d.bitCount != 0 && d.colorCount <= (uint32_t(1) << 16) && uint64_t(d.headerSize) + bits <= blockSize;
  return d;
}

ForeignDib CheckForeignDib(const uint8_t* block, size_t blockSize) {
  ForeignDib d;
  if (!block || blockSize < size_t(kDibInfoHeaderSize)) return d;
  const uint32_t header = U32(block);
  if (header != 40 && header != 52 && header != 56 && header != 108 && header != 124) return d;
  if (blockSize < header) return d;
  d.width = int32_t(U32(block + 4));
  d.height = int32_t(U32(block + 8));
  const uint16_t planes = U16(block + 12);
  d.bitCount = U16(block + 14);
  d.compression = U32(block + 16);
  const uint32_t sizeImage = U32(block + 20);
  const uint32_t used = U32(block + 32);
  // Up to 65535 pixels a side, as far as GDI and the picture go.
  const int64_t rows = d.height < 0 ? -int64_t(d.height) : int64_t(d.height);
  if (planes != 1 || d.width <= 0 || d.width > 65535 || rows == 0 || rows > 65535) return d;
  const uint16_t b = d.bitCount;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return d;
  const bool rle = d.compression == 1 || d.compression == 2;
  if (d.compression == 1 && b != 8) return d;
  if (d.compression == 2 && b != 4) return d;
  if (d.compression == 3 && b != 16 && b != 32) return d;
  if (d.compression > 3) return d;
  if (rle && d.height < 0) return d;  // compressed rows are bottom-up only
  const uint32_t maxColors = b <= 8 ? (uint32_t(1) << b) : 256;
  if (used > maxColors) return d;
  d.colorCount = used > 0 ? used : uint32_t(ColorsForBits(b));
  const uint64_t masks = (d.compression == 3 && header == 40) ? 12 : 0;
  d.tableOffset = size_t(header + masks);
  const uint64_t bitsOffset = header + masks + 4ull * d.colorCount;
  const uint64_t rowBytes = (uint64_t(d.width) * b + 31) / 32 * 4;
  const uint64_t bits = rle ? uint64_t(sizeImage) : rowBytes * uint64_t(rows);
  if (bits == 0 || bitsOffset + bits > blockSize) return d;
  d.bitsOffset = size_t(bitsOffset);
  d.bitsSize = size_t(bits);
  d.ok = true;
  return d;
}

}  // namespace image
