// Arithmetic of a packed DIB (a 40-byte info header, the colour table and
// the pixel bits in one block) and the depths the printing path asks for.
// No Windows needed: it reads the header from plain bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace image {

// Size of the info header a packed DIB starts with.
constexpr int kDibInfoHeaderSize = 40;

// Colour table entries for a bit count: 2, 16 or 256 for 1, 4 or 8; 0 else.
int ColorsForBits(int bits);

// The depth a DIB is built at when `bits` are asked for: 1, 4, 8 and 24
// stay, 2 becomes 1, 16 becomes 24, anything else 4.
int16_t DibBitsFor(int bits);

// The depth the printing path asks for a bitmap of `planesTimesBits`
// (taken in 8 bits): 16 and 32 become 24, the rest is asked as it is.
int PrintDepthFor(int planesTimesBits);

// What the header of a packed DIB says, read from the first bytes of
// the block. All fields are 0 when the block is too short for a header.
struct DibLayout {
  int32_t width = 0, height = 0;
  uint16_t bitCount = 0;
  uint32_t colorCount = 0;  // colours used, else ColorsForBits (0 for 16, 24, 32)
  size_t headerSize = 0;    // 40 + 4 x colorCount
  size_t bitsSize = 0;      // bytes of pixel rows the header calls for
  // The header is 40 bytes and the block holds the colour table and every row.
  bool fits = false;
};
DibLayout ReadDibLayout(const uint8_t* block, size_t blockSize);

// A packed DIB from outside (another program, through the clipboard):
// info header of 40, 52, 56, 108 or 124 bytes, the three colour masks
// after a 40-byte header with bit fields, the colour table, then the
// rows (as many bytes as a compressed header states). ok only when every
// field is one Windows draws and the block holds all of it.
struct ForeignDib {
  bool ok = false;
  int32_t width = 0, height = 0;  // height negative: rows top-down
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t colorCount = 0;       // entries of the colour table
  size_t tableOffset = 0;        // where the colour table starts
  size_t bitsOffset = 0;         // where the rows start
  size_t bitsSize = 0;
};
ForeignDib CheckForeignDib(const uint8_t* block, size_t blockSize);

}  // namespace image
