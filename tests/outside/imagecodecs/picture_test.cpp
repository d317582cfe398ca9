// Our PCX and TGA readers on ImageMagick-made fixtures, and depth
// reduction with and without dithering.
#include "outside/imagecodecs/picture.h"
#include "tests/outside/imagecodecs/fixture_pictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace imagelib {
namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
  // The path is relative to the working directory. A missing file records a failure and yields an
  // empty vector, so later asserts report it.
  std::ifstream in("tests/outside/imagecodecs/fixtures/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Rgb ColourAt(uint32_t x, uint32_t y) {
  const auto p = fixtures::ColourAt(x, y);
  return {p.r, p.g, p.b};
}
Rgb GreyAt(uint32_t x, uint32_t y) {
  const auto p = fixtures::GreyAt(x, y);
  return {p.r, p.g, p.b};
}
Rgb BwAt(uint32_t x, uint32_t y) {
  const auto p = fixtures::BwAt(x, y);
  return {p.r, p.g, p.b};
}

// One fixture together with the reader for it, the depth it must report, its width and its
// expected picture. The height is always 5.
struct ReaderCase {
  const char* file;
  Result (*decode)(const uint8_t*, size_t, Picture&);
  int bits;
  uint32_t width;
  Rgb (*expected)(uint32_t, uint32_t);
};

const ReaderCase kReaders[] = {
    {"colour24.pcx", DecodePcx, 24, 7, ColourAt},
    {"colour8.pcx", DecodePcx, 8, 7, ColourAt},
    {"bw1.pcx", DecodePcx, 24, 9, BwAt},  // ImageMagick writes bilevel PCX as 24 bits
    {"colour24.tga", DecodeTga, 24, 7, ColourAt},
    {"colour24rle.tga", DecodeTga, 24, 7, ColourAt},
    {"grey.tga", DecodeTga, 8, 7, GreyAt},
    {"palette.tga", DecodeTga, 8, 7, ColourAt},
};

TEST(OwnReaders, DecodeFixturesPixelForPixel) {
  for (const ReaderCase& c : kReaders) {
    SCOPED_TRACE(c.file);
    const auto bytes = Fixture(c.file);
    Picture p;
    // Each fixture must decode, report the expected depth, have the expected size, and match the
    // expected picture at every pixel.
    ASSERT_EQ(c.decode(bytes.data(), bytes.size(), p), Ok);
    EXPECT_EQ(p.bits, c.bits);
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, 5u);
    for (uint32_t y = 0; y < p.height; ++y)
      for (uint32_t x = 0; x < p.width; ++x) {
        // At() gives the colour whatever the stored depth, so one comparison covers indexed and
        // 24-bit pictures.
        const Rgb got = p.At(x, y), want = c.expected(x, y);
        ASSERT_TRUE(got == want) << x << "," << y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
      }
  }
}

TEST(OwnReaders, TgaRowsBottomUpAndRightToLeft) {
  // The fixture stores rows top-down; the same picture stored bottom-up,
  // and mirrored, must read the same.
  const auto top = Fixture("colour24.tga");
  // A TGA header is 18 bytes followed by an image ID whose length is byte 0, so pixels start at 18
  // + top[0]. Each row is 7 pixels of 3 bytes, which is 21 bytes.
  const size_t row = 7 * 3, start = 18 + top[0];
  std::vector<uint8_t> bottom(top.begin(), top.begin() + start), mirrored = bottom;
  // Byte 17 is the image descriptor. Clearing 0x20 declares the origin at the bottom, and setting
  // 0x10 declares rows stored right to left.
  bottom[17] &= ~0x20;
  mirrored[17] |= 0x10;
  // Rows are copied last first, so the bytes are bottom-up.
  for (int y = 4; y >= 0; --y) bottom.insert(bottom.end(), top.begin() + start + y * row, top.begin() + start + (y + 1) * row);
  for (int y = 0; y < 5; ++y)
    for (int x = 6; x >= 0; --x) {
      const auto px = top.begin() + start + y * row + x * 3;
      mirrored.insert(mirrored.end(), px, px + 3);
    }
  for (const auto* bytes : {&bottom, &mirrored}) {
    Picture p;
    ASSERT_EQ(DecodeTga(bytes->data(), bytes->size(), p), Ok);
    for (uint32_t y = 0; y < 5; ++y)
      for (uint32_t x = 0; x < 7; ++x) EXPECT_TRUE(p.At(x, y) == ColourAt(x, y)) << x << "," << y;
  }
}

TEST(OwnReaders, DamagedFilesFailWithoutReadingPastTheData) {
  for (const ReaderCase& c : kReaders) {
    SCOPED_TRACE(c.file);
    const auto bytes = Fixture(c.file);
    for (size_t n = 0; n < bytes.size(); ++n) {
      // Each cut is its own allocation, so ASan sees any read past it.
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
      Picture p;
      const Result r = c.decode(cut.data(), cut.size(), p);
      // Any prefix of fewer than 18 bytes must be refused. Longer cuts need not fail; they only
      // must not read past the cut.
      if (n < 18) {
        EXPECT_NE(r, Ok) << n;
      }
    }
    // Headers that lie about the size.
    std::vector<uint8_t> huge = bytes;
    if (c.decode == DecodePcx) {
      // PCX bytes 8–11 hold Xmax and Ymax as 16-bit values; 0xFFFF claims 65536 columns and rows.
      huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
    } else {
      // TGA bytes 12–15 hold width and height; 0xFFFF claims 65535 of each.
      huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
    }
    Picture p;
    EXPECT_NE(c.decode(huge.data(), huge.size(), p), Ok);
  }
  // Three buffers that both readers must refuse: filler bytes, a PCX header with 1 bit in 2
  // planes, and a TGA of image type 5 (1 x 1 at 24 bits).
  struct { const char* name; std::vector<uint8_t> bytes; } junk[] = {
      {"not pcx", std::vector<uint8_t>(200, 0x55)},
      {"pcx 2 planes", [] { std::vector<uint8_t> b(200, 0); b[0] = 10; b[2] = 1; b[3] = 1; b[65] = 2; b[66] = 1; return b; }()},
      {"tga type 5", [] { std::vector<uint8_t> b(40, 0); b[2] = 5; b[12] = 1; b[14] = 1; b[16] = 24; return b; }()},
  };
  for (const auto& j : junk) {
    Picture p;
    EXPECT_NE(DecodePcx(j.bytes.data(), j.bytes.size(), p), Ok) << j.name;
    EXPECT_NE(DecodeTga(j.bytes.data(), j.bytes.size(), p), Ok) << j.name;
  }
}

Picture Colour() {
  Picture p;
  // The four fixture colours are written directly as BGR bytes, giving the same picture as
  // ColourAt.
  p.Allocate(7, 5, 24);
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 7; ++x) {
      const Rgb c = ColourAt(x, y);
      uint8_t* d = p.Row(y) + x * 3;
      d[0] = c.b; d[1] = c.g; d[2] = c.r;
    }
  return p;
}

TEST(ConvertDepth, ColoursInTheTargetPaletteSurviveExactly) {
  const Picture src = Colour();
  for (int bits : {4, 8, 24}) {
    for (bool dither : {false, true}) {
      // Red, green, blue and white must come back exactly at 4, 8 and 24 bits, dithered or not.
      Picture p = ConvertDepth(src, bits, dither);
      ASSERT_EQ(p.bits, bits);
      for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 7; ++x) EXPECT_TRUE(p.At(x, y) == ColourAt(x, y)) << bits << " " << x << "," << y;
    }
  }
  // One bit: by brightness (green and white are light, red and blue dark).
  Picture bw = ConvertDepth(src, 1, false);
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 7; ++x) {
      // i picks the fixture colour; 1 (green) and 3 (white) must turn white and the others black.
      const int i = (x + 3 * y) % 4;
      EXPECT_EQ(bw.At(x, y).r, (i == 1 || i == 3) ? 255 : 0);
    }
}

TEST(ConvertDepth, IndexedPicturesExpandToTheirPaletteColours) {
  // Widths on and off whole bytes of one-bit pixels; a short palette leaves
  // the indices past it black.
  for (int bits : {1, 4, 8}) {
    for (uint32_t width : {1u, 8u, 13u, 24u, 31u}) {
      Picture src;
      ASSERT_TRUE(src.Allocate(width, 3, bits));
      const int colours = 1 << bits;
      // At 4 and 8 bits the palette is one entry short, so the top index has no colour. At 4 bits
      // there are 15 entries, and index 15 must read black.
      for (int i = 0; i < colours - (bits == 1 ? 0 : 1); ++i)
        src.palette.push_back({uint8_t(i * 7 + 1), uint8_t(255 - i), uint8_t(i * 3)});
      for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < width; ++x) src.SetIndex(x, y, int((x * 5 + y * 3) % uint32_t(colours)));
      const Picture out = ConvertDepth(src, 24, false);
      ASSERT_EQ(out.bits, 24);
      for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < width; ++x) {
          const size_t i = size_t(src.Index(x, y));
          const Rgb want = i < src.palette.size() ? src.palette[i] : Rgb{0, 0, 0};
          ASSERT_TRUE(out.At(x, y) == want) << bits << " bits, width " << width << " at " << x << "," << y;
        }
    }
  }
}

TEST(ConvertDepth, DitheringKeepsTheAverageBrightness) {
  Picture grey;
  grey.Allocate(64, 64, 24);
  // Every byte is 100, so each pixel is the grey (100, 100, 100).
  std::fill(grey.pixels.begin(), grey.pixels.end(), 100);  // 39 % bright
  for (bool dither : {false, true}) {
    Picture bw = ConvertDepth(grey, 1, dither);
    int white = 0;
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 64; ++x) white += bw.At(x, y).r == 255;
    if (dither) {
      // Dithered, about 100/255 ≈ 0.392 of the 4096 pixels, roughly 1606, must be white, within 3
      // points. Without dithering, each pixel falls below the threshold and goes black.
      EXPECT_NEAR(white / 4096.0, 100 / 255.0, 0.03);
    } else {
      EXPECT_EQ(white, 0);
    }
  }
  // A grey picture reduces to a grey palette, not to the colour cube.
  Picture g8 = ConvertDepth(grey, 8, false);
  EXPECT_TRUE(g8.At(5, 5) == (Rgb{100, 100, 100}));
  Picture g4 = ConvertDepth(grey, 4, false);
  // At 4 bits the grey comes out as 102, the nearest multiple of 17 to 100.
  EXPECT_TRUE(g4.At(5, 5) == (Rgb{102, 102, 102}));
}

}  // namespace
}  // namespace imagelib
