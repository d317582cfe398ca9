// Arithmetic of a packed DIB (a 40-byte info header, the colour table and
// the pixel bits in one block) and the depths the printing path asks for.
// No Windows needed: it reads the header from plain bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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

// A picture of 24-bit rows (blue, green, red) that holds few colours,
// repacked without losing a pixel: 1 bit for up to two colours, 8 bits for
// up to 256; the colour table (blue, green, red, 0) lists them in the order
// they first appear and `rows` keeps the rows in their order, DWORD
// aligned. Printing such a picture at its own depth sends the printer a
// twenty-fourth or a third of the bytes.
struct FewColours {
  int bits = 0;                // 1 or 8
  std::vector<uint8_t> table;  // 4 bytes per colour, 2 or 256 entries' worth at most
  size_t stride = 0;
  std::vector<uint8_t> rows;
};
// False, with `out` left empty, when the picture holds more than 256
// colours or its size is not positive.
bool PackFewColours(const uint8_t* rows, size_t stride, uint32_t width, uint32_t height, FewColours& out);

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
