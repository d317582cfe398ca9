// Packed DIBs as sources hand them over: which are taken, where their
// pixels lie, the page palette, inversion and the expected page size.
#include "scanner/dib_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/scanner/dib_fixture.h"

namespace tolk {
namespace {

// Stride is the row size in bits rounded up to 32 and given in bytes: 13 pixels at 1 bit is 4
// bytes, and 5 pixels at 24 bits is 120 bits, which rounds to 16 bytes. A claim of 300 colours
// counts as 256 colours, and the bits start after a 256-entry table. Masks add 12 bytes after a
// 40-byte header, but V5 holds them inside its 124 bytes. Core entries take 3 bytes each.
TEST(ParseDib, FindsTheRowsOfEveryHeaderKindAndDepth) {
  struct Case {
    const char* what;
    DibShape shape;
    uint32_t colours;
    size_t bitsOffset;
    size_t stride;
  } cases[] = {
      {"1 bit", {40, 13, 5, 1}, 2, 40 + 8, 4},
      {"4 bits", {40, 9, 2, 4}, 16, 40 + 64, 8},
      {"8 bits", {40, 5, 3, 8}, 256, 40 + 1024, 8},
      {"8 bits, 100 colours used", {40, 5, 3, 8, 0, 100}, 100, 40 + 400, 8},
      {"8 bits, 300 colours claimed", {40, 5, 3, 8, 0, 300, 256}, 256, 40 + 1024, 8},
      {"16 bits", {40, 3, 2, 16}, 0, 40, 8},
      {"16 bits with masks", {40, 3, 2, 16, 3}, 0, 40 + 12, 8},
      {"24 bits", {40, 5, 2, 24}, 0, 40, 16},
      {"24 bits with a table", {40, 5, 2, 24, 0, 16}, 16, 40 + 64, 16},
      {"32 bits", {40, 5, 2, 32}, 0, 40, 20},
      {"32 bits, V5 header with masks inside", {124, 5, 2, 32, 3}, 0, 124, 20},
      {"core header, 3-byte entries", {12, 7, 3, 8}, 256, 12 + 768, 8},
      {"core header, 1 bit", {12, 40, 3, 1}, 2, 12 + 6, 8},
      {"top-down", {40, 5, -4, 24}, 0, 40, 16},
  };
  // The final check also requires the pixel rows to end exactly at the end of the block.
  for (const Case& c : cases) {
    std::vector<uint8_t> dib = MakeDib(c.shape);
    DibLayout d;
    std::string why;
    ASSERT_TRUE(ParseDib(dib.data(), dib.size(), d, why)) << c.what << ": " << why;
    EXPECT_EQ(d.colourCount, c.colours) << c.what;
    EXPECT_EQ(d.bitsOffset, c.bitsOffset) << c.what;
    EXPECT_EQ(d.stride, c.stride) << c.what;
    EXPECT_EQ(d.absHeight, static_cast<uint32_t>(std::abs(c.shape.height))) << c.what;
    EXPECT_EQ(d.imageBytes, d.stride * d.absHeight) << c.what;
    EXPECT_EQ(d.bitsOffset + d.imageBytes, dib.size()) << c.what;
  }
}

// Each refusal must also leave a reason in why. An 8-bit header with no stored table lacks its
// 1024 bytes. Cutting 44 bytes from the 8×1 24-bit block leaves 20, fewer than its 40-byte header.
// The 30000×30000 32-bit image would be 3.6e9 bytes, so the fixture carries no pixels.
TEST(ParseDib, RefusesBlocksThatDoNotHoldWhatTheyDeclare) {
  struct Case {
    const char* what;
    DibShape shape;
    long cut;  // bytes taken off the end (negative: whole block replaced)
  } cases[] = {
      {"one pixel byte short", {40, 8, 8, 8}, 1},
      {"colour table past the block", {40, 8, 1, 8, 0, 0, 0}, 0},
      {"header past the block", {40, 8, 1, 24}, 40 + 24 - 20},
      {"width 0", {40, 0, 4, 24}, 0},
      {"width negative", {40, -4, 4, 24}, 0},
      {"height 0", {40, 4, 0, 24}, 0},
      {"bit depth 7", {40, 4, 4, 7}, 0},
      {"run-length compressed", {40, 4, 4, 8, 1}, 0},
      {"bit fields on 24 bits", {40, 4, 4, 24, 3}, 0},
      {"header size 1000", {1000, 4, 4, 24}, 0},
      {"larger than a gigabyte", {40, 30000, 30000, 32, 0, 0, -1, false}, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> dib = MakeDib(c.shape);
    const size_t size = dib.size() - static_cast<size_t>(c.cut);
    DibLayout d;
    std::string why;
    EXPECT_FALSE(ParseDib(dib.data(), size, d, why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  DibLayout d;
  std::string why;
  EXPECT_FALSE(ParseDib(nullptr, 0, d, why));
  const uint8_t tiny[3] = {40, 0, 0};
  EXPECT_FALSE(ParseDib(tiny, sizeof tiny, d, why));
}

// Every byte from bitsOffset to the end of the block flips, row padding included. Header and table
// bytes stay as they were, and so does the guard byte placed just past the block.
TEST(InvertPixels, CoversEveryRowOfEveryDepthAndNothingBeyond) {
  const DibShape shapes[] = {{40, 13, 5, 1}, {40, 5, 3, 8}, {40, 5, -3, 24}, {40, 3, 2, 16}, {40, 5, 2, 32}, {12, 7, 3, 8}};
  for (const DibShape& shape : shapes) {
    std::vector<uint8_t> dib = MakeDib(shape);
    const size_t size = dib.size();
    dib.push_back(0x5A);  // a byte of someone else's right after the block
    DibLayout d;
    std::string why;
    ASSERT_TRUE(ParseDib(dib.data(), size, d, why)) << why;
    const std::vector<uint8_t> before = dib;
    InvertPixels(dib.data(), d);
    for (size_t i = 0; i < d.bitsOffset; ++i) ASSERT_EQ(dib[i], before[i]) << "header or table byte " << i;
    for (size_t i = d.bitsOffset; i < size; ++i) ASSERT_EQ(dib[i], before[i] ^ 0xFF) << "pixel byte " << i;
    EXPECT_EQ(dib[size], 0x5A) << shape.bitCount;
  }
}

// With 100 colours, index i becomes 99 - i: 0 becomes 99, 99 becomes 0, and 40 becomes 59. Each
// nibble of the 3-colour 4-bit image maps to 2 - n, so 0x02 becomes 0x20. The nibble 1 maps to
// itself.
TEST(InvertPixels, MirrorsIndexesInsideAShortColourTable) {
  std::vector<uint8_t> dib = MakeDib({40, 8, 2, 8, 0, 100});
  DibLayout d;
  std::string why;
  ASSERT_TRUE(ParseDib(dib.data(), dib.size(), d, why));
  dib[d.bitsOffset] = 0;
  dib[d.bitsOffset + 1] = 99;
  dib[d.bitsOffset + 2] = 40;
  InvertPixels(dib.data(), d);
  EXPECT_EQ(dib[d.bitsOffset], 99);
  EXPECT_EQ(dib[d.bitsOffset + 1], 0);
  EXPECT_EQ(dib[d.bitsOffset + 2], 59);
  for (size_t i = d.bitsOffset; i < dib.size(); ++i) EXPECT_LT(dib[i], 100);

  std::vector<uint8_t> nibbles = MakeDib({40, 4, 1, 4, 0, 3});
  ASSERT_TRUE(ParseDib(nibbles.data(), nibbles.size(), d, why));
  nibbles[d.bitsOffset] = 0x02;
  nibbles[d.bitsOffset + 1] = 0x1F;  // 15 lies outside the table and stays
  InvertPixels(nibbles.data(), d);
  EXPECT_EQ(nibbles[d.bitsOffset], 0x20);
  EXPECT_EQ(nibbles[d.bitsOffset + 1], 0x1F);
}

// The table is stored blue, green, red and is returned as red, green, blue.
TEST(PagePalette, FollowsTheColourTableOrTheFixedColourCube) {
  // 1 bit, black and white, inverted: both entries flip.
  std::vector<uint8_t> bw = MakeDib({40, 8, 1, 1});
  SetTableEntry(bw, 40, 0, 0, 0, 0);
  SetTableEntry(bw, 40, 1, 255, 255, 255);
  DibLayout d;
  std::string why;
  ASSERT_TRUE(ParseDib(bw.data(), bw.size(), d, why));
  std::vector<PaletteColour> p = PagePalette(bw.data(), d, true);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].red, 255);
  EXPECT_EQ(p[1].blue, 0);
  EXPECT_EQ(PagePalette(bw.data(), d, false)[0].red, 0);

  // 8 bits with 100 colours used: 100 entries, stored blue, green, red.
  std::vector<uint8_t> grey = MakeDib({40, 4, 1, 8, 0, 100});
  SetTableEntry(grey, 40, 99, 10, 20, 30);
  ASSERT_TRUE(ParseDib(grey.data(), grey.size(), d, why));
  p = PagePalette(grey.data(), d, true);  // only a 2-colour table is inverted
  ASSERT_EQ(p.size(), 100u);
  EXPECT_EQ(p[99].red, 10);
  EXPECT_EQ(p[99].green, 20);
  EXPECT_EQ(p[99].blue, 30);

  // 24 bits: eight levels of red and green, four of blue.
  std::vector<uint8_t> rgb = MakeDib({40, 4, 1, 24});
  ASSERT_TRUE(ParseDib(rgb.data(), rgb.size(), d, why));
  p = PagePalette(rgb.data(), d, false);
  ASSERT_EQ(p.size(), 256u);
  EXPECT_EQ(p[255].red, 224);
  EXPECT_EQ(p[255].green, 224);
  EXPECT_EQ(p[255].blue, 192);
  EXPECT_EQ(p[9].red, 32);
  EXPECT_EQ(p[9].green, 32);

  // No palette for 16 or 32 bits, nor for a core header.
  for (DibShape shape : {DibShape{40, 4, 1, 16}, DibShape{40, 4, 1, 32}, DibShape{12, 4, 1, 8}}) {
    std::vector<uint8_t> dib = MakeDib(shape);
    ASSERT_TRUE(ParseDib(dib.data(), dib.size(), d, why));
    EXPECT_TRUE(PagePalette(dib.data(), d, false).empty()) << shape.headerSize << "/" << shape.bitCount;
  }
}

// The pixel count is (high - low) × resolution, truncated, raised to the next even number and
// capped at the limit: 1 inch at 301 gives 302. A reversed frame, a negative resolution and NaN
// all give 0.
TEST(ExpectedPixels, TruncatesRaisesToEvenAndStaysInBounds) {
  struct Case {
    float low, high;
    int32_t resolution, limit, expected;
  } cases[] = {
      {0, 8.5f, 75, 20000, 638},    // 637.5 -> 637 -> 638
      {0, 8.5f, 100, 20000, 850},
      {1, 2, 301, 20000, 302},
      {0.5f, 0.25f, 300, 20000, 0},  // frame upside down
      {0, 1e9f, 300, 2550, 2550},
      {0, 8.5f, -300, 20000, 0},
      {0, std::nanf(""), 300, 20000, 0},
  };
  // The failure message shows each case's frame so a failing case can be told apart.
  for (const Case& c : cases)
    EXPECT_EQ(ExpectedPixels(c.low, c.high, c.resolution, c.limit), c.expected) << c.low << ".." << c.high;
}

}  // namespace
}  // namespace tolk
