// ILTDib: pictures packed by the codec library at every depth the printing
// path asks for, the palette made from the colour table, a failed
// conversion, and the release of the memory behind the DIB.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gui/application.h"
#include "gui/handles.h"
#include "image/bitmap.h"
#include "image/dib.h"
#include "image/dibrules.h"
#include "image/imagelib.h"
#include "tests/image/image_test_support.h"

namespace image {
namespace {

using testing::MakeQuadrantBitmap;
using testing::PixelAt;

using namespace testing::colours;

// Skipped unless the real codec libraries are built; each test switches to them first.
class PackedDib : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::RealLibrariesPresent()) GTEST_SKIP() << "the codec libraries are not built";
    testing::UseRealLibraries();
  }
  // gui::App().Reset() runs after each test, so library and application state does not carry into
  // the next test.
  void TearDown() override { gui::App().Reset(); }
};

// Wraps a quadrant bitmap of the given depth, 8 x 6 by default, in a Bitmap that holds its handle.
Bitmap Picture(int bits, const unsigned (&quadrants)[4], int width = 8, int height = 6) {
  Bitmap b;
  b.SetHandle(MakeQuadrantBitmap(bits, width, height, quadrants));
  return b;
}

// The DIB drawn back into a bitmap of its own size.
HBITMAP Render(const ILTDib& dib) {
  // The target starts white and 24-bit, so any pixel the DIB does not reach stays white and every
  // DIB depth can be compared as plain colours.
  const unsigned white[4] = {kWhite, kWhite, kWhite, kWhite};
  HBITMAP out = MakeQuadrantBitmap(24, dib.DibWidth(), dib.DibHeight(), white);
  HDC dc = ::CreateCompatibleDC(nullptr);
  // The old object is selected back before DeleteDC so the returned bitmap is not left selected
  // into a deleted DC.
  HGDIOBJ old = ::SelectObject(dc, out);
  ::StretchDIBits(dc, 0, 0, dib.DibWidth(), dib.DibHeight(), 0, 0, dib.DibWidth(), dib.DibHeight(),
                  dib.DibBits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // The caller owns the bitmap; the test wraps it in a gui::BitmapHandle.
  return out;
}

TEST_F(PackedDib, PacksEachAskedDepthWithItsTableAndBits) {
  const unsigned redBlue[4] = {kRed, kBlue, kBlue, kRed};
  const unsigned blackWhite[4] = {kBlack, kWhite, kWhite, kBlack};
  struct Case {
    int sourceBits;
    int asked;
    uint16_t packedBits;
    bool monochrome;  // the picture is black and white
    bool coloursKept;  // the packed pixels show the picture's colours
  };
  // The packed depth is not always the asked one: 16 becomes 24, 32 becomes 4, and 2 becomes 1.
  // These match DibBitsFor's cases in dibrules_test. Only in the last case, where the red and blue
  // picture goes to 1 bit, are its colours not kept.
  const Case cases[] = {
      {1, 1, 1, true, true},     {4, 4, 4, false, true},   {8, 8, 8, false, true},
      {24, 24, 24, false, true}, {16, 16, 24, false, true}, {32, 32, 4, false, true},
      {24, 2, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sourceBits) + " bits asked as " + std::to_string(c.asked));
    Bitmap picture = Picture(c.sourceBits, c.monochrome ? blackWhite : redBlue);
    ILTDib dib;
    ASSERT_TRUE(dib.FromBitmap(picture, c.asked)) << LastErrorText();
    EXPECT_EQ(dib.DibWidth(), 8);
    EXPECT_EQ(dib.DibHeight(), 6);
    EXPECT_EQ(dib.Info()->bmiHeader.biSize, 40u);
    EXPECT_EQ(dib.Info()->bmiHeader.biBitCount, c.packedBits);
    const uint32_t used = dib.Info()->bmiHeader.biClrUsed;
    // A zero biClrUsed means the full table for the depth; at 24 bits that is 0 colours.
    EXPECT_EQ(dib.ColorCount(), used ? used : uint32_t(ColorsForBits(c.packedBits)));
    // Each table entry is a 4-byte RGBQUAD. An 8-bit DIB with 256 colours gives 40 + 1024 = 1064.
    EXPECT_EQ(dib.HeaderSize(), 40 + 4 * dib.ColorCount());
    // The pixels follow the colour table in the same block.
    EXPECT_EQ(dib.DibBits(), dib.Dib() + dib.HeaderSize());
    if (c.packedBits == 24) {
      EXPECT_EQ(dib.HeaderSize(), 40u);
    }
    // Two colours or fewer make no palette; a table of more makes one.
    EXPECT_EQ(dib.DibPalette() != nullptr, dib.ColorCount() > 2);
    if (c.coloursKept) {
      gui::BitmapHandle back(Render(dib));
      // One probe inside each quadrant of the 8 x 6 picture, whose quadrants meet at (4, 3).
      for (auto [x, y] : {std::pair{1, 1}, {6, 1}, {1, 4}, {6, 4}})
        EXPECT_EQ(PixelAt(back.Get(), x, y), PixelAt(picture.Handle(), x, y)) << x << "," << y;
    }
  }
}

TEST_F(PackedDib, ThePaletteHoldsTheColourTableInRedGreenBlueOrder) {
  const unsigned quadrants[4] = {0x102030, 0xC86432, 0x0A0B0C, 0x7F8081};
  // Both depths have a table (16 or 256 entries), so a palette must exist.
  for (int bits : {4, 8}) {
    Bitmap picture = Picture(bits, quadrants);
    ILTDib dib;
    ASSERT_TRUE(dib.FromBitmap(picture, bits));
    HPALETTE palette = dib.DibPalette();
    ASSERT_NE(palette, nullptr);
    HDC screen = ::GetDC(nullptr);
    const bool paletteDevice = (::GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) &&
                               ::GetDeviceCaps(screen, SIZEPALETTE) > 15;
    ::ReleaseDC(nullptr, screen);
    // On a palette display a 4-bit palette is not compared with the table.
    if (bits == 4 && paletteDevice) continue;  // the display's static colours then
    std::vector<PALETTEENTRY> entries(dib.ColorCount());
    // GetPaletteEntries returns how many entries it copied; all of them must come back.
    ASSERT_EQ(::GetPaletteEntries(palette, 0, UINT(entries.size()), entries.data()), entries.size());
    // RGBQUAD stores blue, green and red, so the channels are compared one by one rather than as
    // words.
    const RGBQUAD* table = dib.Info()->bmiColors;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].peRed, table[i].rgbRed) << bits << " bits, entry " << i;
      EXPECT_EQ(entries[i].peGreen, table[i].rgbGreen) << i;
      EXPECT_EQ(entries[i].peBlue, table[i].rgbBlue) << i;
    }
    // The quadrant colours are in the table the palette was made from.
    std::vector<unsigned> colours;
    for (const PALETTEENTRY& e : entries) colours.push_back(unsigned(e.peRed) << 16 | e.peGreen << 8 | e.peBlue);
    for (unsigned q : quadrants) EXPECT_NE(std::find(colours.begin(), colours.end(), q), colours.end()) << std::hex << q;
  }
}

TEST_F(PackedDib, ABitmapWithoutHandleLeavesTheHolderAsItWas) {
  const unsigned quadrants[4] = {kRed, kBlue, kBlue, kRed};
  Bitmap picture = Picture(8, quadrants);
  ILTDib dib;
  ASSERT_TRUE(dib.FromBitmap(picture, 8));
  uint8_t* held = dib.Dib();
  HPALETTE palette = dib.DibPalette();
  // A default Bitmap has no handle. The call fails but keeps the previous DIB, palette and size,
  // unlike the failed conversion below.
  EXPECT_FALSE(dib.FromBitmap(Bitmap(), 8));
  EXPECT_EQ(dib.Dib(), held);
  EXPECT_EQ(dib.DibPalette(), palette);
  EXPECT_EQ(dib.DibWidth(), 8);
}

TEST_F(PackedDib, AFailedConversionEmptiesTheHolder) {
  const unsigned quadrants[4] = {kRed, kBlue, kBlue, kRed};
  Bitmap picture = Picture(8, quadrants);
  ILTDib dib;
  ASSERT_TRUE(dib.FromBitmap(picture, 8));
  // With the conversion missing, FromBitmap fails after a success and must drop everything it
  // held.
  testing::UseFakeLibraries();  // a codec library without the conversion
  EXPECT_FALSE(dib.FromBitmap(picture, 8));
  EXPECT_EQ(dib.Dib(), nullptr);
  EXPECT_EQ(dib.DibBits(), nullptr);
  EXPECT_EQ(dib.DibPalette(), nullptr);
  EXPECT_EQ(dib.DibWidth(), 0);
  EXPECT_EQ(dib.DibHeight(), 0);
  EXPECT_EQ(dib.HeaderSize(), 0u);
  EXPECT_EQ(dib.ColorCount(), 0u);
}

// A 24-bit packed DIB of 1 x 1 pixel in movable memory, locked `locks` times.
HGLOBAL LockedBlock(int locks, uint8_t*& p) {
  // The 44 bytes are a 40-byte header plus one 24-bit pixel, whose 3 bytes are padded to a 4-byte
  // row.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 44);
  // Each GlobalLock raises the lock count. A locked movable block keeps its address, so p is the
  // same after each lock.
  for (int i = 0; i < locks; ++i) p = static_cast<uint8_t*>(::GlobalLock(block));
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(p);
  *h = {40, 1, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  return block;
}

TEST_F(PackedDib, AnOwnedBlockIsUnlockedAsOftenAsLockedThenFreed) {
  uint8_t* p = nullptr;
  HGLOBAL owned = LockedBlock(2, p);
  // GMEM_LOCKCOUNT masks the lock count out of GlobalFlags.
  ASSERT_EQ(::GlobalFlags(owned) & GMEM_LOCKCOUNT, 2u);
  {
    ILTDib dib;
    dib.SetDib(p);
    EXPECT_EQ(dib.DibWidth(), 1);
    EXPECT_EQ(dib.HeaderSize(), 40u);
  }
  // GlobalSize returns 0 once the handle no longer names a block. The DIB must have undone both
  // locks and freed the block when it went out of scope.
  EXPECT_EQ(::GlobalSize(owned), 0u) << "the block is freed";

  // Replacing an owned DIB frees the old block; a block not owned is only forgotten.
  uint8_t* q = nullptr;
  HGLOBAL first = LockedBlock(1, p);
  HGLOBAL kept = LockedBlock(1, q);
  {
    ILTDib dib;
    dib.SetDib(p);
    // Setting a second DIB must free the first block at once.
    dib.SetDib(q);
    EXPECT_EQ(::GlobalSize(first), 0u);
    // With OwnsDib cleared, destruction neither unlocks nor frees kept. Its single lock remains,
    // and the test releases it itself.
    dib.OwnsDib = false;
  }
  EXPECT_EQ(::GlobalFlags(kept) & GMEM_LOCKCOUNT, 1u);
  ::GlobalUnlock(kept);
  ::GlobalFree(kept);
}

}  // namespace
}  // namespace image
