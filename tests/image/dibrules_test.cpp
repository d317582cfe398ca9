// The packed DIB arithmetic and the depths asked for, natively.
#include "image/dibrules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace image {
namespace {

// Each row gives, for a bit count, the colour table size, the depth a DIB is packed at, and the
// depth used for printing.
TEST(DibDepths, ColourTablesAskedDepthsAndPrintDepths) {
  struct Case { int bits; int colours; int asked; int printed; };
  // Only 1, 4 and 8 bits have tables. DibBitsFor maps 2 to 1, 16 to 24, and 32, 0 and 15 to 4.
  // PrintDepthFor raises 16 and 32 to 24 and keeps the others.
  const Case cases[] = {
      {1, 2, 1, 1},   {2, 0, 1, 2},    {4, 16, 4, 4},  {8, 256, 8, 8}, {16, 0, 24, 24},
      {24, 0, 24, 24}, {32, 0, 4, 24}, {0, 0, 4, 0},   {15, 0, 4, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorsForBits(c.bits), c.colours) << c.bits;
    EXPECT_EQ(DibBitsFor(c.bits), c.asked) << c.bits;
    EXPECT_EQ(PrintDepthFor(c.bits), c.printed) << c.bits;
  }
  // The bitmap's depth is taken in 8 bits.
  EXPECT_EQ(PrintDepthFor(0x108), 8);
  EXPECT_EQ(PrintDepthFor(0x120), 24);
}

TEST(FewColours, PicturesOfFewColoursRepackWithEveryPixelKept) {
  struct Case {
    int colours;   // distinct colours, laid out as (x * 7 + y) % colours
    uint32_t width;
    int bits;      // 0: more than 256, not packed
  };
  // One or two colours pack at 1 bit, 3 to 256 at 8 bits, and 257 not at all. A width of 64 fills
  // whole 1-bit words, while 5 and 13 leave part of a word.
  const Case cases[] = {{1, 5, 1}, {2, 13, 1}, {2, 64, 1}, {3, 13, 8}, {256, 40, 8}, {257, 40, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colours << " colours, width " << c.width);
    const uint32_t height = 9;
    // For width 13, the 39 bytes round up to 40, and the spare word makes a stride of 44.
    const size_t stride = (c.width * 3 + 3) / 4 * 4 + 4;  // a spare word at each row's end
    // The row ends hold bytes of yet another colour: they are no pixels.
    std::vector<uint8_t> rows(stride * height, 0xEE);
    // The first two bytes spell k, so every k below 257 gets its own colour. k = 256 gives (0, 1,
    // 144), while k = 0 gives (0, 0, 200).
    auto colourOf = [&](uint32_t x, uint32_t y) {
      const uint32_t k = (x * 7 + y) % uint32_t(c.colours);
      return std::array<uint8_t, 3>{uint8_t(k), uint8_t(k >> 8), uint8_t(200 - k % 100)};
    };
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) {
        const auto colour = colourOf(x, y);
        std::copy(colour.begin(), colour.end(), rows.begin() + y * stride + x * 3);
      }
    FewColours few;
    const bool packed = PackFewColours(rows.data(), stride, c.width, height, few);
    ASSERT_EQ(packed, c.bits != 0);
    if (!packed) {
      // A picture that cannot be packed leaves no rows behind.
      EXPECT_TRUE(few.rows.empty());
      continue;
    }
    ASSERT_EQ(few.bits, c.bits);
    // A 1-bit table always has two entries, even for a single colour. An 8-bit table has one entry
    // per colour.
    EXPECT_EQ(few.table.size(), 4u * (c.bits == 1 ? 2 : size_t(c.colours)));
    // Rows are padded to 32 bits. Width 13 takes 4 bytes at 1 bit and (104 + 31) / 32 * 4 = 16
    // bytes at 8 bits.
    EXPECT_EQ(few.stride, (c.width * c.bits + 31) / 32 * 4);
    ASSERT_EQ(few.rows.size(), few.stride * height);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) {
        const uint8_t* row = few.rows.data() + y * few.stride;
        // At 1 bit the pixels run from the high bit: pixel x is bit 7 - (x & 7) of byte x >> 3.
        const size_t i = c.bits == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
        ASSERT_LT(4 * i, few.table.size());
        const auto want = colourOf(x, y);
        // Table bytes come back in the same order as the source pixel's three bytes.
        ASSERT_EQ(few.table[4 * i], want[0]) << x << "," << y;
        ASSERT_EQ(few.table[4 * i + 1], want[1]) << x << "," << y;
        ASSERT_EQ(few.table[4 * i + 2], want[2]) << x << "," << y;
      }
  }
  FewColours few;
  // Null rows, zero width, and a 2-byte stride shorter than one 3-byte pixel all fail.
  EXPECT_FALSE(PackFewColours(nullptr, 12, 4, 1, few));
  const uint8_t pixel[4] = {1, 2, 3, 0};
  EXPECT_FALSE(PackFewColours(pixel, 4, 0, 1, few));
  EXPECT_FALSE(PackFewColours(pixel, 2, 1, 1, few)) << "a stride shorter than a row";
}

// Writes BITMAPINFOHEADER fields at their offsets in host byte order: size 0, width 4, height 8,
// planes 12, bit count 14, compression 16, image size 20, colours used 32. A negative height is
// stored as its two's complement.
std::vector<uint8_t> Header(int32_t width, int32_t height, uint16_t bits, uint32_t used,
                            uint32_t headerSize = 40, uint32_t compression = 0, uint32_t imageSize = 0) {
  std::vector<uint8_t> h(40, 0);
  auto put32 = [&](int at, uint32_t v) { std::memcpy(&h[at], &v, 4); };
  put32(0, headerSize);
  put32(4, uint32_t(width));
  put32(8, uint32_t(height));
  h[12] = 1;
  std::memcpy(&h[14], &bits, 2);
  put32(16, compression);
  put32(20, imageSize);
  put32(32, used);
  return h;
}

TEST(DibLayout, HeaderTableAndRowsMustFitTheBlock) {
  struct Case {
    const char* what;
    std::vector<uint8_t> header;
    size_t blockSize;
    uint32_t colours;
    size_t headerSize, bitsSize;
    bool fits;
  };
  // Worked cases: 33 pixels at 1 bit need two 32-bit words, 8 bytes; 5 colours used make 40 + 20 =
  // 60; colours used count even at 24 bits (40 + 12 = 52); a huge count is summed in size_t and
  // does not fit; RLE takes its stated 10 bytes rather than 100 x 100.
  const Case cases[] = {
      // 3 pixels of 24 bits: 9 bytes padded to 12 a row.
      {"24-bit", Header(3, 2, 24, 0), 40 + 24, 0, 40, 24, true},
      {"24-bit one byte short", Header(3, 2, 24, 0), 40 + 23, 0, 40, 24, false},
      {"top-down rows", Header(3, -2, 24, 0), 40 + 24, 0, 40, 24, true},
      {"1-bit: two table entries", Header(33, 1, 1, 0), 48 + 8, 2, 48, 8, true},
      {"8-bit: full table", Header(4, 1, 8, 0), 40 + 1024 + 4, 256, 1064, 4, true},
      {"8-bit: colours used", Header(4, 1, 8, 5), 60 + 4, 5, 60, 4, true},
      {"24-bit with colours used", Header(1, 1, 24, 3), 52 + 4, 3, 52, 4, true},
      {"colours used beyond the block", Header(1, 1, 8, 0x40000000), 4096, 0x40000000, 40 + 4 * size_t(0x40000000), 4, false},
      {"RLE states its size", Header(100, 100, 8, 2, 40, 1, 10), 48 + 10, 2, 48, 10, true},
      {"another header size", Header(3, 2, 24, 0, 108), 200, 0, 40, 24, false},
      {"no width", Header(0, 2, 24, 0), 200, 0, 40, 0, false},
      {"huge rows", Header(0x7FFFFFFF, 0x7FFFFFFF, 32, 0), 1 << 20, 0, 40, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block(c.header);
    // The buffer is zero-padded so reads stay inside it, while ReadDibLayout is told only
    // blockSize.
    block.resize(std::max(block.size(), c.blockSize), 0);
    DibLayout d = ReadDibLayout(block.data(), c.blockSize);
    EXPECT_EQ(d.fits, c.fits) << c.what;
    EXPECT_EQ(d.colorCount, c.colours) << c.what;
    EXPECT_EQ(d.headerSize, c.headerSize) << c.what;
    // The size of the rows is compared only where the case gives one; the no-width and huge-rows
    // cases skip it.
    if (c.bitsSize) {
      EXPECT_EQ(d.bitsSize, c.bitsSize) << c.what;
    }
  }
}

TEST(DibLayout, ABlockShorterThanAHeaderSaysNothing) {
  std::vector<uint8_t> h = Header(3, 2, 24, 0);
  // 39 bytes are one short of the header, so every field stays zero.
  DibLayout d = ReadDibLayout(h.data(), 39);
  EXPECT_FALSE(d.fits);
  EXPECT_EQ(d.width, 0);
  EXPECT_EQ(d.headerSize, 0u);
  EXPECT_FALSE(ReadDibLayout(nullptr, 100).fits);
}

TEST(ForeignDib, TakesWhatWindowsDrawsAndOnlyWhenTheBlockHoldsIt) {
  struct Case {
    const char* what;
    std::vector<uint8_t> header;
    size_t blockSize;
    bool ok;
    size_t bitsOffset;
  };
  // bitsOffset is the header plus table plus masks. Bit fields after a 40-byte header add three
  // 4-byte masks (52), while a 124-byte header already holds them. RLE8 needs a stated size, 8
  // bits and bottom-up rows.
  const Case cases[] = {
      {"24-bit", Header(3, 2, 24, 0), 40 + 24, true, 40},
      {"24-bit one byte short", Header(3, 2, 24, 0), 40 + 23, false, 0},
      {"top-down rows", Header(3, -2, 24, 0), 40 + 24, true, 40},
      {"8-bit: full table", Header(4, 1, 8, 0), 40 + 1024 + 4, true, 1064},
      {"8-bit: table cut short", Header(4, 1, 8, 0), 40 + 1000, false, 0},
      {"8-bit: more colours than 8 bits hold", Header(4, 1, 8, 257), 40 + 1028 + 4, false, 0},
      {"bit fields: masks after the header", Header(2, 1, 32, 0, 40, 3), 52 + 8, true, 52},
      {"bit fields on 24 bits", Header(2, 1, 24, 0, 40, 3), 200, false, 0},
      {"version 5 header", Header(2, 1, 32, 0, 124, 3), 124 + 8, true, 124},
      {"unknown header size", Header(2, 1, 32, 0, 64), 200, false, 0},
      {"header larger than the block", Header(2, 1, 32, 0, 124), 100, false, 0},
      {"RLE8 states its size", Header(100, 100, 8, 2, 40, 1, 10), 48 + 10, true, 48},
      {"RLE8 with no size", Header(100, 100, 8, 2, 40, 1, 0), 48 + 10, false, 0},
      {"RLE8 on 4 bits", Header(100, 100, 4, 2, 40, 1, 10), 48 + 10, false, 0},
      {"RLE top-down", Header(100, -100, 8, 2, 40, 1, 10), 48 + 10, false, 0},
      {"unknown compression", Header(2, 1, 24, 0, 40, 4, 8), 200, false, 0},
      {"no width", Header(0, 2, 24, 0), 200, false, 0},
      {"no rows", Header(3, 0, 24, 0), 200, false, 0},
      {"odd depth", Header(3, 1, 7, 0), 200, false, 0},
      {"huge sides", Header(0x7FFFFFFF, 0x7FFFFFFF, 32, 0), 1 << 20, false, 0},
      {"1000 x 1000 in 100 bytes", Header(1000, 1000, 24, 0), 100, false, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block(c.header);
    block.resize(std::max(block.size(), c.blockSize), 0);
    // Planes are forced to one in every case, so only the field each case changes decides the
    // result.
    block[12] = 1;  // one plane
    const ForeignDib d = CheckForeignDib(block.data(), c.blockSize);
    EXPECT_EQ(d.ok, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(d.bitsOffset, c.bitsOffset) << c.what;
    }
  }
  std::vector<uint8_t> twoPlanes = Header(3, 2, 24, 0);
  twoPlanes[12] = 2;
  twoPlanes.resize(64);
  // Two planes are refused, as are a null block and a block shorter than a header.
  EXPECT_FALSE(CheckForeignDib(twoPlanes.data(), 64).ok);
  EXPECT_FALSE(CheckForeignDib(nullptr, 64).ok);
  EXPECT_FALSE(CheckForeignDib(twoPlanes.data(), 39).ok);
}

}  // namespace
}  // namespace image
