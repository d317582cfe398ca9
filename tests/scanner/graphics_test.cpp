// Pages to bitmaps: every depth and header kind, as DIB section and as
// device-dependent bitmap, checked pixel by pixel through GetDIBits.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "scanner/dib_layout.h"
#include "scanner/tolk_graphics.h"
#include "tests/scanner/dib_fixture.h"

namespace tolk {
namespace {

struct Rgb {
  int r, g, b;
};

// Colour of pixel (x, y), y counted from the top, as the fixture holds it.
Rgb FixtureColour(const std::vector<uint8_t>& dib, const DibShape& s, int x, int y) {
  // Bottom-up pages (positive height) store the top row last, so y maps to rows-1-y; top-down
  // pages store rows in order. With height 3, y 0 reads stored row 2.
  const size_t rows = static_cast<size_t>(std::abs(s.height));
  const size_t row = s.height < 0 ? static_cast<size_t>(y) : rows - 1 - y;
  const uint8_t* p = dib.data() + DibBitsOffset(s) + row * DibStride(s);
  // Core headers (size 12) hold 3-byte colour table entries and the others 4-byte entries; both
  // store blue, green, red.
  const size_t entry = s.headerSize == 12 ? 3 : 4;
  auto table = [&](unsigned index) {
    const uint8_t* e = dib.data() + DibTableOffset(s) + index * entry;
    return Rgb{e[2], e[1], e[0]};
  };
  switch (s.bitCount) {
    // The most significant bit is the leftmost pixel: x 9 reads byte 1, bit 6.
    case 1: return table((p[x / 8] >> (7 - x % 8)) & 1);
    // The high nibble holds the even pixel.
    case 4: return table(x % 2 ? p[x / 2] & 0xF : p[x / 2] >> 4);
    case 8: return table(p[x]);
    case 16: {
      // Pixels are little-endian words. Compression 3 is read as 5-6-5 and anything else as 5-5-5.
      // Each channel is scaled to 0..255 by integer division, so 31 gives 255 and 16 gives 131.
      const unsigned w = p[2 * x] | (p[2 * x + 1] << 8);
      if (s.compression == 3)  // 5-6-5
        return Rgb{static_cast<int>((w >> 11) & 31) * 255 / 31, static_cast<int>((w >> 5) & 63) * 255 / 63,
                   static_cast<int>(w & 31) * 255 / 31};
      return Rgb{static_cast<int>((w >> 10) & 31) * 255 / 31, static_cast<int>((w >> 5) & 31) * 255 / 31,
                 static_cast<int>(w & 31) * 255 / 31};
    }
    case 24: return Rgb{p[3 * x + 2], p[3 * x + 1], p[3 * x]};
    // 32-bit pixels: the fourth byte is ignored.
    default: return Rgb{p[4 * x + 2], p[4 * x + 1], p[4 * x]};
  }
}

// The bitmap's pixels, top row first, as 32-bit colours.
std::vector<uint32_t> Pixels(HBITMAP bitmap, int& width, int& height) {
  // Asks GetDIBits for a top-down (negative height) 32-bit BI_RGB copy, so pixels[y*w+x] is row y
  // from the top whatever the bitmap's own layout, and each value is 0x00RRGGBB.
  BITMAP bm{};
  GetObject(bitmap, sizeof bm, &bm);
  width = bm.bmWidth;
  height = bm.bmHeight;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  HDC dc = GetDC(nullptr);
  const int lines = GetDIBits(dc, bitmap, 0, height, pixels.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  // A short line count means the copy failed or stopped early; the pixels would then be partly
  // zero.
  EXPECT_EQ(lines, height);
  return pixels;
}

// Splits a GetDIBits 0x00RRGGBB value into channels.
Rgb Split(uint32_t p) { return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)}; }

// The tolerance applies to each channel separately, not to their sum.
bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

struct PageCase {
  const char* what;
  DibShape shape;
};

// Widths such as 13 at 1 bit and 9 at 4 bits end rows in mid-byte, so row padding is exercised.
// Header sizes 40, 124 and 12 cover the header kinds the labels name.
const PageCase kPages[] = {
    {"1 bit", {40, 13, 5, 1}},
    {"4 bits", {40, 9, 4, 4}},
    {"8 bits", {40, 7, 3, 8}},
    {"8 bits, 100 colours", {40, 7, 3, 8, 0, 100}},
    {"16 bits", {40, 5, 3, 16}},
    {"16 bits 5-6-5", {40, 5, 3, 16, 3}},
    {"24 bits", {40, 5, 3, 24}},
    {"24 bits top-down", {40, 5, -3, 24}},
    {"32 bits", {40, 5, 3, 32}},
    {"32 bits V5 header", {124, 5, 3, 32}},
    {"core header 8 bits", {12, 7, 3, 8}},
    {"core header 1 bit", {12, 13, 2, 1}},
};

TEST(Graphics, EveryDepthAndHeaderBecomesTheSamePixelsInBothBitmapKinds) {
  // kind is passed to BuildBitmap. Kind 1 must give a DIB section of the page's own depth and kind
  // 0 a device bitmap.
  for (int kind : {1, 0}) {
    for (bool invert : {false, true}) {
      for (const PageCase& c : kPages) {
        std::vector<uint8_t> dib = MakeDib(c.shape);
        std::vector<uint8_t> expected = dib;
        const size_t entries = DibTableEntries(c.shape);
        // Inverting is expected to flip every pixel byte. The exception is an 8-bit page whose
        // table has fewer than 256 entries: there index i becomes entries-1-i, which stays inside
        // the table, so with 100 entries index 3 becomes 96.
        const bool shortTable = c.shape.bitCount == 8 && entries < 256;
        if (invert) {
          // Only the pixel bytes of the expectation change. Header and table stay, so
          // FixtureColour reads the inverted indices through the same colours.
          for (size_t i = DibBitsOffset(c.shape); i < expected.size(); ++i)
            expected[i] = shortTable ? static_cast<uint8_t>(entries - 1 - expected[i]) : expected[i] ^ 0xFF;
        }
        TTolkGraphics g;
        // A required size of 0 x 0 adds no padding, so the bitmap keeps the page's size.
        g.Prepare(0, 0);
        ASSERT_TRUE(g.BuildBitmap(dib.data(), dib.size(), invert, kind)) << c.what << ": " << g.LastError();
        // The test owns the handle from here on and deletes it at the end of each case.
        HBITMAP bitmap = g.ForgetHandle();
        ASSERT_TRUE(bitmap) << c.what;
        DIBSECTION section{};
        // For a DIB section, GetObject fills the whole DIBSECTION; for any other bitmap it fills
        // only a BITMAP. The returned size therefore tells the two kinds apart.
        const int got = GetObject(bitmap, sizeof section, &section);
        if (kind == 1) {
          EXPECT_EQ(got, static_cast<int>(sizeof section)) << c.what << ": a DIB section";
          EXPECT_EQ(section.dsBm.bmBitsPixel, c.shape.bitCount) << c.what;
        } else {
          EXPECT_EQ(got, static_cast<int>(sizeof(BITMAP))) << c.what << ": a device bitmap";
        }
        int w = 0, h = 0;
        const std::vector<uint32_t> pixels = Pixels(bitmap, w, h);
        ASSERT_EQ(w, c.shape.width) << c.what;
        ASSERT_EQ(h, std::abs(c.shape.height)) << c.what;
        // GDI widens 5-bit channels with its own rounding, which can differ from FixtureColour's
        // scaling. A tolerance of 8 covers that; every other depth must match exactly.
        const int tolerance = c.shape.bitCount == 16 ? 8 : 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const Rgb want = FixtureColour(expected, c.shape, x, y);
            const Rgb have = Split(pixels[static_cast<size_t>(y) * w + x]);
            ASSERT_TRUE(Near(have, want, tolerance))
                << c.what << " kind " << kind << (invert ? " inverted" : "") << " at " << x << "," << y << ": got "
                << have.r << "/" << have.g << "/" << have.b << " want " << want.r << "/" << want.g << "/" << want.b;
          }
        DeleteObject(bitmap);
      }
    }
  }
}

// The required size is a minimum. A smaller page is padded right and down with white, and a larger
// dimension is kept: a 30 x 20 page with 10 x 40 required gives 30 x 40.
TEST(Graphics, SmallPagesGrowToTheExpectedSizeOnWhiteLargeOnesKeepTheirs) {
  struct Case {
    const char* what;
    DibShape shape;
    int32_t requiredWidth, requiredHeight;
    int width, height;
  } cases[] = {
      {"2000 x 3000 grey page grows", {40, 2000, 3000, 8}, 2550, 3300, 2550, 3300},
      {"2600 x 3400 stays", {40, 2600, 3400, 8}, 2550, 3300, 2600, 3400},
      {"wider only", {40, 30, 20, 24}, 10, 40, 30, 40},
      {"1 bit, odd width, top-down", {40, 13, -5, 1}, 40, 9, 40, 9},
      // A table beside direct colours is only a hint for the screen: the
      // padding is still white, not the lightest entry's index as a byte.
      {"16 bits with a colour table", {40, 5, 3, 16, 0, 16}, 9, 7, 9, 7},
      {"24 bits with a colour table", {40, 5, 3, 24, 0, 16}, 9, 7, 9, 7},
      {"32 bits with a colour table", {40, 5, 3, 32, 0, 16}, 9, 7, 9, 7},
  };
  for (int kind : {1, 0}) {
    for (const Case& c : cases) {
      std::vector<uint8_t> dib = MakeDib(c.shape);
      TTolkGraphics g;
      g.Prepare(c.requiredWidth, c.requiredHeight);
      ASSERT_TRUE(g.BuildBitmap(dib.data(), dib.size(), false, kind)) << c.what << ": " << g.LastError();
      HBITMAP bitmap = g.ForgetHandle();
      int w = 0, h = 0;
      const std::vector<uint32_t> pixels = Pixels(bitmap, w, h);
      EXPECT_EQ(w, c.width) << c.what;
      EXPECT_EQ(h, c.height) << c.what;
      const int pw = c.shape.width, ph = std::abs(c.shape.height);
      // The page sits in the top left corner; all else is white.
      for (int y = 0; y < h; y += (h > 100 ? 97 : 1))
        for (int x = 0; x < w; x += (w > 100 ? 89 : 1)) {
          const Rgb have = Split(pixels[static_cast<size_t>(y) * w + x]);
          const Rgb want = x < pw && y < ph ? FixtureColour(dib, c.shape, x, y) : Rgb{255, 255, 255};
          // 5-bit channels widen to 8 bits by GDI's own rounding.
          ASSERT_TRUE(Near(have, want, c.shape.bitCount == 16 ? 8 : 0)) << c.what << " kind " << kind << " at " << x << "," << y << ": got "
                                           << have.r << "/" << have.g << "/" << have.b << " want " << want.r << "/"
                                           << want.g << "/" << want.b;
        }
      if (kind == 1) {
        DIBSECTION section{};
        EXPECT_EQ(GetObject(bitmap, sizeof section, &section), static_cast<int>(sizeof section)) << c.what;
      }
      DeleteObject(bitmap);
    }
  }
}

// Three pages go through one object, so every reuse is checked. After each build, the page's
// palette handle is still reported but must already be deleted, which GetObjectType shows by
// answering 0. The source bytes must also be left as they were.
TEST(Graphics, ThePagePaletteIsDeletedAgainAndTheSourcePixelsStayUnchanged) {
  std::vector<uint8_t> dib = MakeDib({40, 16, 4, 8});
  const std::vector<uint8_t> before = dib;
  TTolkGraphics g;
  for (int page = 0; page < 3; ++page) {
    g.Prepare(0, 0);
    ASSERT_TRUE(g.BuildBitmap(dib.data(), dib.size(), false, 1));
    EXPECT_NE(g.LastPalette(), nullptr);
    EXPECT_EQ(GetObjectType(g.LastPalette()), 0u) << "palette of page " << page << " still exists";
    DeleteObject(g.ForgetHandle());
  }
  EXPECT_EQ(dib, before);
}

// Put32 writes into the standard 40-byte header: offset 0 is the header size, 8 the height (8 rows
// for a 4-row block), and 32 the colour count, here 4096 with the block cut to 500 bytes. An empty
// vector passes size 0.
TEST(Graphics, MalformedPagesBuildNothing) {
  struct Case {
    const char* what;
    std::vector<uint8_t> dib;
  } cases[] = {
      {"header size 1000", [] { auto b = MakeDib({40, 4, 4, 24}); Put32(b, 0, 1000); return b; }()},
      {"twice the rows", [] { auto b = MakeDib({40, 4, 4, 24}); Put32(b, 8, 8); return b; }()},
      {"4096 colours on 8 bits, table cut", [] { auto b = MakeDib({40, 4, 4, 8}); Put32(b, 32, 4096); b.resize(500); return b; }()},
      {"empty", {}},
  };
  for (Case& c : cases) {
    TTolkGraphics g;
    g.Prepare(10, 10);
    // With invert on and a 10 x 10 requirement, a failure must still leave no bitmap and a
    // non-empty error text.
    EXPECT_FALSE(g.BuildBitmap(c.dib.data(), c.dib.size(), true, 1)) << c.what;
    EXPECT_EQ(g.Bitmap(), nullptr) << c.what;
    EXPECT_FALSE(g.LastError().empty()) << c.what;
  }
}

}  // namespace
}  // namespace tolk
