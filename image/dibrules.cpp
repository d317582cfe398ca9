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

}  // namespace image
