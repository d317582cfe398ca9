// Page rendering into DIBs, the test chart and BMP files as pages.
#include <gtest/gtest.h>

#include <cstring>

#include "outside/virtualscanner/bmp_page.h"
#include "outside/virtualscanner/chart.h"
#include "outside/virtualscanner/page_render.h"

namespace vscan {
namespace {

// Reads four bytes at a byte offset in the host's byte order, and memcpy sidesteps unaligned
// loads. The offsets used below are DIB header fields: 4 width, 8 height, 20 image size, 32
// colours used.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Left half black, right half white.
class HalfPage : public PagePicture {
 public:
  // Ignores y, so every rendered row is alike. The expected bytes below put the change between
  // pixels 5 and 6 of 13, around x = 0.5.
  Rgb At(double x, double) const override { return x < 0.5 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; }
};

TEST(Render, RowsArePaddedAndBottomUpAtEveryDepth) {
  struct Case {
    int pixelType, bits, colours;
  };
  // Strides round up to four bytes: 13 pixels take 2 bytes padded to 4 at 1 bit, 13 padded to 16
  // at 8 bits, and 39 padded to 40 at 24 bits. Each DIB is the 40-byte header, a table of
  // four-byte entries, then 3 rows.
  for (const Case c : {Case{0, 1, 2}, Case{1, 8, 256}, Case{2, 24, 0}}) {
    SCOPED_TRACE(c.bits);
    PageSettings s;
    s.left = 0;
    s.right = 1;
    s.top = 0;
    s.bottom = 0.03;
    s.xdpi = 13;  // 13 pixels: no depth fills a row exactly
    // 0.03 inch at 100 dpi gives the 3 rows; a positive height declares bottom-up rows.
    s.ydpi = 100;
    s.pixelType = c.pixelType;
    const auto dib = RenderDib(HalfPage(), s);
    ASSERT_TRUE(dib);
    const size_t stride = DibStride(13, c.bits);
    EXPECT_EQ(0u, stride % 4);
    EXPECT_EQ(40u + c.colours * 4 + stride * 3, dib->size());
    EXPECT_EQ(13u, U32(*dib, 4));
    EXPECT_EQ(3u, U32(*dib, 8));
    EXPECT_EQ(stride * 3, U32(*dib, 20));
    const uint8_t* row = dib->data() + 40 + c.colours * 4;
    // At 1 bit the first pixel is the high bit, and these bytes make table index 0 black and index
    // 1 white.
    if (c.bits == 1) {
      EXPECT_EQ(0x03, row[0]);  // pixels 0-5 black, 6 and 7 white
      EXPECT_EQ(0xF8, row[1]);  // 8-12 white, then padding left clear
    } else if (c.bits == 8) {
      EXPECT_EQ(0, row[5]);
      EXPECT_EQ(255, row[7]);
    } else {
      // Each 24-bit pixel is stored blue, green, red: byte 15 is pixel 5's blue and byte 23 is
      // pixel 7's red.
      EXPECT_EQ(0, row[5 * 3]);
      EXPECT_EQ(255, row[7 * 3 + 2]);
    }
  }
}

// Zero width comes from setting right equal to left. The second page is 60000 pixels a side; at
// three bytes a pixel that is about 10.8 billion bytes.
TEST(Render, EmptyOrHugePagesAreRefused) {
  PageSettings s;
  s.right = s.left;
  EXPECT_FALSE(RenderDib(HalfPage(), s));
  s.left = 0;
  s.right = 100;
  s.bottom = 100;
  s.xdpi = s.ydpi = 600;
  s.pixelType = 2;
  EXPECT_FALSE(RenderDib(HalfPage(), s));  // 60000 x 60000 colour
}

TEST(Render, ToneFollowsBrightnessAndContrast) {
  struct Case {
    uint8_t in;
    double brightness, contrast;
    uint8_t out;
  };
  // The values fit a shift of 128 per 1000 of brightness and a stretch about 128 by 1 + contrast /
  // 1000, clamped to 0..255: 100 + 128 = 228, 128 + (64 - 128) x 1.5 = 32, and contrast -1000
  // flattens everything to 128.
  for (const Case c : {Case{128, 0, 0, 128}, Case{100, 1000, 0, 228}, Case{100, -1000, 0, 0},
                       Case{200, 0, 1000, 255}, Case{100, 0, -1000, 128}, Case{64, 0, 500, 32}}) {
    EXPECT_EQ(c.out, AdjustTone(c.in, c.brightness, c.contrast)) << int(c.in) << " " << c.brightness << " "
                                                                 << c.contrast;
  }
}

TEST(Render, MalformedDibsLieInTheirHeader) {
  PageSettings s;
  s.right = 0.2;
  s.bottom = 0.1;
  auto dib = *RenderDib(HalfPage(), s);
  const size_t size = dib.size();
  auto h = dib;
  // Each kind damages only the header of a copy: the height doubled, a colours-used count whose
  // table alone outruns the block, or a header size past the end.
  MakeMalformed(h, MalformedKind::Height);
  EXPECT_EQ(2 * U32(dib, 8), U32(h, 8));
  auto c = dib;
  MakeMalformed(c, MalformedKind::ColorCount);
  EXPECT_GT(40u + U32(c, 32) * 4, size);
  auto z = dib;
  MakeMalformed(z, MalformedKind::HeaderSize);
  EXPECT_GT(U32(z, 0), size);
  EXPECT_EQ(size, h.size());
  std::vector<uint8_t> tiny(10, 0);
  MakeMalformed(tiny, MalformedKind::Height);  // too short to damage: left alone
  EXPECT_EQ(std::vector<uint8_t>(10, 0), tiny);
}

TEST(Chart, MarksRampBarsAndLinesAreWhereTheLayoutSays) {
  // In inches, the grey ramp runs along y = 2 from 0.5 to 8, so 4.25 is its middle. Eight bars of
  // 0.9375 inch fill the same 7.5 inches along y = 3.5, and each is sampled at its centre.
  const TestChart chart(7);
  EXPECT_EQ((Rgb{0, 0, 0}), chart.At(0.5, 0.5));
  EXPECT_EQ((Rgb{255, 0, 0}), chart.At(8.0, 0.5));
  EXPECT_EQ((Rgb{0, 0, 255}), chart.At(0.5, 11.2));
  EXPECT_EQ((Rgb{0, 0, 0}), chart.At(0.51, 2.0));  // ramp starts black
  EXPECT_GE(chart.At(7.99, 2.0).r, 250);  // and ends white
  EXPECT_NEAR(128, chart.At(4.25, 2.0).g, 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(TestChart::kBars[i], chart.At(0.5 + 0.9375 * (i + 0.5), 3.5)) << i;
  EXPECT_EQ((Rgb{0, 0, 0}), chart.At(0.51, 5));   // a vertical line
  EXPECT_EQ((Rgb{255, 255, 255}), chart.At(0.53, 5));
  EXPECT_EQ((Rgb{0, 0, 0}), chart.At(5, 4.51));   // a horizontal line
  EXPECT_EQ((Rgb{255, 255, 255}), chart.At(5, 4.53));
  EXPECT_EQ((Rgb{255, 255, 255}), chart.At(4.25, 8));
}

TEST(Chart, PageNumberIsWritten) {
  // "PAGE 7": the 7's top bar is the sixth character's first glyph row.
  const TestChart chart(7);
  // Characters advance 6 dots of 0.05 inch from x = 1.0, so the sixth starts at 1.0 + 5 x 0.3 =
  // 2.5. The extra 0.025 hits the centre of its top-left dot, which is blank for page 1.
  const double left = 1.0 + 5 * 6 * 0.05;
  EXPECT_EQ((Rgb{0, 0, 0}), chart.At(left + 0.025, 0.75 + 0.025));
  EXPECT_EQ((Rgb{255, 255, 255}), TestChart(1).At(left + 0.025, 0.75 + 0.025));
  EXPECT_TRUE(GlyphDot('T', 2, 6));
  EXPECT_FALSE(GlyphDot('T', 0, 6));
  EXPECT_FALSE(GlyphDot('?', 0, 0));
  EXPECT_FALSE(GlyphDot('T', 5, 0));
}

// A BMP file in memory: header, optional table, rows.
std::vector<uint8_t> Bmp(int width, int height, int bits, std::vector<uint8_t> table, std::vector<uint8_t> rows,
                         uint32_t headerSize = 40) {
  // Offset 10 holds where the rows start, after both headers and the table. A 12-byte core header
  // stores 16-bit fields; other headers store a 32-bit width and height, so a negative height
  // survives.
  std::vector<uint8_t> f(14 + headerSize, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put(10, static_cast<uint32_t>(14 + headerSize + table.size()), 4);
  put(14, headerSize, 4);
  if (headerSize == 12) {
    put(18, width, 2);
    put(20, height, 2);
    put(22, 1, 2);
    put(24, bits, 2);
  } else {
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, bits, 2);
  }
  f.insert(f.end(), table.begin(), table.end());
  f.insert(f.end(), rows.begin(), rows.end());
  return f;
}

TEST(Bmp, DepthsHeadersAndOrientationDecode) {
  RgbImage img;
  std::string error;
  // 1 bit, 2x2 bottom-up: bottom row "10", top row "01"; table black, red.
  const auto one = Bmp(2, 2, 1, {0, 0, 0, 0, 0, 0, 255, 0}, {0x80, 0, 0, 0, 0x40, 0, 0, 0});
  // Decoded pixels run top row first: 0 and 1 are the top row's black and red, and 2 is the bottom
  // row's first pixel, red. Table entries are blue, green, red, reserved.
  ASSERT_TRUE(DecodeBmp(one.data(), one.size(), img, error)) << error;
  EXPECT_EQ((Rgb{0, 0, 0}), img.pixels[0]);
  EXPECT_EQ((Rgb{255, 0, 0}), img.pixels[1]);
  EXPECT_EQ((Rgb{255, 0, 0}), img.pixels[2]);

  // Top-down 24 bits (negative height).
  const auto top = Bmp(1, -2, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0});
  // With a negative height the first stored row is the top. Its bytes 0, 0, 255 read as blue,
  // green, red, so the top row is red and the second row is blue.
  ASSERT_TRUE(DecodeBmp(top.data(), top.size(), img, error)) << error;
  EXPECT_EQ((Rgb{255, 0, 0}), img.pixels[0]);
  EXPECT_EQ((Rgb{0, 0, 255}), img.pixels[1]);

  // Core header: 3-byte table entries.
  const auto core = Bmp(1, 1, 8, std::vector<uint8_t>(3 * 256, 0x11), {0, 0, 0, 0}, 12);
  // A 12-byte header means three-byte table entries, so 256 entries take 768 bytes. The single
  // pixel's index 0 selects the 0x11 grey.
  ASSERT_TRUE(DecodeBmp(core.data(), core.size(), img, error)) << error;
  EXPECT_EQ((Rgb{0x11, 0x11, 0x11}), img.pixels[0]);
}

TEST(Bmp, DamagedFilesAreRefusedWithoutReadingPastThem) {
  // The file is 3 x 3 at 8 bits: 256 four-byte table entries, then three rows of 3 pixels, each
  // padded to 4 bytes. Each case below overwrites one little-endian field of a copy.
  const auto good = Bmp(3, 3, 8, std::vector<uint8_t>(1024, 7), std::vector<uint8_t>(12, 1));
  RgbImage img;
  std::string error;
  // Every cut of a good file is refused.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + n);  // its own block, so ASan sees overreads
    EXPECT_FALSE(DecodeBmp(cut.data(), cut.size(), img, error)) << n;
  }
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    int bytes;
  };
  for (const Case c : {Case{"compressed", 30, 1, 4}, Case{"huge width", 18, 0x7FFFFFFF, 4},
                       Case{"zero height", 22, 0, 4}, Case{"odd depth", 28, 7, 2},
                       Case{"header size past the file", 14, 0xFFFFFFF0, 4}, Case{"bits past the file", 10, 5000, 4},
                       Case{"small header", 14, 20, 4}}) {
    auto bad = good;
    for (int i = 0; i < c.bytes; ++i) bad[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
    EXPECT_FALSE(DecodeBmp(bad.data(), bad.size(), img, error)) << c.what;
    EXPECT_FALSE(error.empty());
  }
}

TEST(Bmp, ImagePagesStretchOverTheGlass) {
  RgbImage img;
  img.width = 2;
  img.height = 1;
  img.pixels = {Rgb{1, 1, 1}, Rgb{2, 2, 2}};
  const ImagePage page(img, 8, 10);
  // Two pixels over 8 inches make each pixel 4 inches wide, so 3.9 and 4.1 fall either side of the
  // boundary. The single row covers all 10 inches.
  EXPECT_EQ((Rgb{1, 1, 1}), page.At(3.9, 9.9));
  EXPECT_EQ((Rgb{2, 2, 2}), page.At(4.1, 0));
  EXPECT_EQ((Rgb{255, 255, 255}), page.At(8.5, 1));  // off the glass
}

}  // namespace
}  // namespace vscan
