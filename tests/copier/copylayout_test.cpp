// The arithmetic of a copy: scan contrast, scan frame and printed size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "copier/copylayout.h"

namespace copier {
namespace {

// The cases fit minimum plus the position's percent of count times step, rounded to a whole step
// with halves to even and held at the maximum, except at the middle: 75 on the wide range gives
// -100 + 0.75 × 201 = 50.75, so 51.
TEST(ScanContrastTest, SliderPositionsOverTheProbedRange) {
  const ContrastRange wide{true, -100, 100, 1, 7, 201};
  const ContrastRange coarse{true, 0, 100, 10, 30, 50};
  // With its first field false, the cases expect 0 at every position but the middle, where the
  // default 9999 passes through unchanged.
  const ContrastRange unknown{false, 0, 0, 0, 9999, 0};
  struct Case {
    const char* what;
    ContrastRange range;
    int position;
    int32_t contrast;
  } cases[] = {
      {"three quarters", wide, 75, 51},
      {"one quarter", wide, 25, -50},
      {"left end gives the minimum", wide, 0, -100},
      {"right end is held at the maximum", wide, 100, 100},
      {"middle gives the default", wide, 50, 7},
      {"half a step rounds to even: down", coarse, 1, 0},
      {"one and a half steps round to two", coarse, 3, 20},
      {"two and a half steps round to two", coarse, 5, 20},
      {"three and a half steps round to four", coarse, 7, 40},
      {"no report: off the middle gives 0", unknown, 10, 0},
      {"no report: the far end gives 0", unknown, 100, 0},
      {"no report: the middle passes the sentinel", unknown, 50, 9999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScanContrast(c.range, c.position), c.contrast) << c.what;
  }
}

TEST(ScanFrameTest, CopySizeCentredWhereItExceedsThePrintableArea) {
  // Sides are built as counts times kMm, so 210 × kMm ≈ 8.2873 exceeds the 8 wide area by 0.2873,
  // which splits as 0.1436 on the left and on the right.
  constexpr double kMm = 0.0394632991318074191;
  struct Case {
    const char* what;
    double width, height;
    float printableWidth, printableHeight;
    ScanFrame frame;
  } cases[] = {
      {"A4 on an 8 x 11 inch area", 210 * kMm, 296 * kMm, 8.0f, 11.0f,
       {0.143646f, 0.340568f, 8.143646f, 11.340568f}},
      {"A5 fits", 148 * kMm, 210 * kMm, 8.0f, 11.0f, {0, 0, 5.840568f, 8.287293f}},
      {"only the height exceeds", 148 * kMm, 296 * kMm, 8.0f, 11.0f, {0, 0.340568f, 5.840568f, 11.340568f}},
      {"equal sides are not cut", 8.0, 11.0, 8.0f, 11.0f, {0, 0, 8.0f, 11.0f}},
  };
  for (const Case& c : cases) {
    // A side that exceeds its printable length is centred on it; a side that fits or is equal
    // starts at 0 and keeps its whole length.
    const ScanFrame f = CenteredScanFrame(c.width, c.height, c.printableWidth, c.printableHeight);
    EXPECT_NEAR(f.left, c.frame.left, 1e-4) << c.what;
    EXPECT_NEAR(f.top, c.frame.top, 1e-4) << c.what;
    EXPECT_NEAR(f.right, c.frame.right, 1e-4) << c.what;
    EXPECT_NEAR(f.bottom, c.frame.bottom, 1e-4) << c.what;
  }
}

TEST(ScanFrameTest, ExpectedPageHeightUsesTheCopiersInchFactor) {
  // 296 × kMm × 300 ≈ 3504.3, which rounds to 3504; a zero size or a zero resolution gives 0.
  EXPECT_EQ(ExpectedPageHeight(296, 300), 3504);
  EXPECT_EQ(ExpectedPageHeight(296, 0), 0);
  EXPECT_EQ(ExpectedPageHeight(0, 300), 0);
}

TEST(PrintSizeTest, PrintedSizeFromPrintSizePercentAndResolution) {
  // A 600 dpi printer with a 4800 x 6600 pixel page.
  PrintLayoutInput a4ToA5;
  a4ToA5.copyHeightMm = 296;
  a4ToA5.printWidthMm = 148;
  a4ToA5.printHeightMm = 210;
  // At this percent and at 100 the cases expect the print size itself, 148 × kMm × 600 ≈ 3504 by
  // 4972; other percents scale it, so 50 gives 1752 by 2486.
  a4ToA5.naturalPercent = 70;
  a4ToA5.dpiX = a4ToA5.dpiY = 600;
  a4ToA5.pageWidth = 4800;
  a4ToA5.pageHeight = 6600;
  a4ToA5.scanResolution = 300;
  PrintLayoutInput a4ToA4 = a4ToA5;
  a4ToA4.printWidthMm = 210;
  a4ToA4.printHeightMm = 296;
  a4ToA4.naturalPercent = 100;
  // With sameSize, only the natural percent is cut to the 4800 × 6600 page; 90 gives 0.9 × 4972 ≈
  // 4475 by 6308, beyond the page.
  a4ToA4.sameSize = true;

  // The input is taken by value, so each case gets its own copy with only the percent changed.
  auto with = [](PrintLayoutInput in, int32_t percent) {
    in.percent = percent;
    return in;
  };
  // With sheetFeed the cases expect the height scaled by scannedHeight over
  // ExpectedPageHeight(copyHeightMm, scanResolution), here 3504: 4972 × 3854 / 3504 ≈ 5469, while
  // a copyHeightMm of 0 leaves it unscaled.
  auto fed = [](PrintLayoutInput in, int32_t copyHeightMm, double scannedHeight) {
    in.sheetFeed = true;
    in.copyHeightMm = copyHeightMm;
    in.scannedHeight = scannedHeight;
    return in;
  };
  struct Case {
    const char* what;
    PrintLayoutInput in;
    int32_t width, height;
  } cases[] = {
      {"natural percent prints the print size", with(a4ToA5, 70), 3504, 4972},
      {"100 % off the natural percent also prints the print size", with(a4ToA5, 100), 3504, 4972},
      {"50 % prints half of it", with(a4ToA5, 50), 1752, 2486},
      {"a size change that is no number prints the picture's own size", with(a4ToA5, 0), 0, 0},
      {"equal sizes at the natural percent are cut to the page", with(a4ToA4, 100), 4800, 6600},
      {"equal sizes at another percent are not cut", with(a4ToA4, 90), 4475, 6308},
      {"a fed page of the expected height", fed(with(a4ToA4, 90), 296, 3504), 4475, 6308},
      {"a fed page 10 % longer prints taller", fed(with(a4ToA5, 70), 296, 3854), 3504, 5469},
      {"a fed page shorter prints shorter", fed(with(a4ToA5, 70), 296, 3000), 3504, 4257},
      {"no copy size: nothing to correct by", fed(with(a4ToA5, 70), 0, 3000), 3504, 4972},
  };
  for (const Case& c : cases) {
    const PrintSize size = ComputePrintSize(c.in);
    EXPECT_EQ(size.width, c.width) << c.what;
    EXPECT_EQ(size.height, c.height) << c.what;
  }
}

TEST(PrintSizeTest, RoundingHalvesToEvenAndHoldsTheRange) {
  struct Case {
    double value;
    int32_t rounded;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {2.51, 3}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {NAN, 0}};
  // Halves go to the even neighbour, negative ones too; values past the int32 range are held at
  // its ends, and NaN gives 0.
  for (const Case& c : cases) EXPECT_EQ(RoundToInt32(c.value), c.rounded) << c.value;
}

}  // namespace
}  // namespace copier
