/*
 * Works out the numbers of one copy: the contrast sent to the scanner for a slider position, the
 * scan frame inside the copy size, and the printed page size in printer pixels. Every conversion
 * to a whole number goes through RoundToInt32. ComputePrintSize uses ExpectedPageHeight to compare
 * a fed page with the copy size.
 */
#include "copier/copylayout.h"

#include <cmath>
#include <cstdint>

#include "copier/capsreport.h"
#include "copier/millimetres.h"

namespace copier {

int32_t RoundToInt32(double value) {
  // NaN is caught first because the range checks below are false for NaN. Values at or beyond the
  // 32-bit ends are clamped before the cast, since casting an out-of-range double is undefined.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(RoundHalfEven(value));
}

int32_t ScanContrast(const ContrastRange& range, int position) {
  // Position 50 returns the default untouched, even 9999, and skips the clamp below.
  if (position == 50) return range.defaultValue;
  const int32_t low = range.known ? range.min : 0;
  const int32_t high = range.known ? range.max : 0;
  int64_t contrast = range.defaultValue;
  if (range.known) {
    contrast = range.min;
    // The step count is the slider's share of the range's steps. Example: steps 101, min 0, step
    // 1, max 100, position 30 gives round(30.3) = 30, so the contrast is 30. Position 100 gives
    // 101, which is clamped to 100.
    const int32_t n = RoundToInt32(static_cast<double>(int64_t{range.steps} * position) * 0.01);
    if (n > 0) contrast += int64_t{n} * range.step;
  }
  // When no range is known, low and high are both 0, so every position except 50 gives 0.
  if (contrast > high) {
    contrast = high;
  } else if (contrast < low) {
    contrast = low;
  }
  return static_cast<int32_t>(contrast);
}

ScanFrame CenteredScanFrame(double copyWidth, double copyHeight, float printableWidth,
                            float printableHeight) {
  ScanFrame frame;
  if (copyWidth > printableWidth) {
    // The extra length is split evenly on both sides. Example: copy 8.5 in, printable 8.0 in gives
    // left 0.25 and right 8.25. Otherwise left stays 0.
    frame.left = static_cast<float>((copyWidth - printableWidth) * 0.5);
    frame.right = printableWidth + frame.left;
  } else {
    frame.right = static_cast<float>(copyWidth);
  }
  if (copyHeight > printableHeight) {
    frame.top = static_cast<float>((copyHeight - printableHeight) * 0.5);
    frame.bottom = printableHeight + frame.top;
  } else {
    frame.bottom = static_cast<float>(copyHeight);
  }
  return frame;
}

int32_t ExpectedPageHeight(int32_t heightMm, int32_t dpi) {
  return RoundToInt32(MillimetresToInches(heightMm) * dpi);
}

PrintSize ComputePrintSize(const PrintLayoutInput& in) {
  const bool natural = in.percent == in.naturalPercent;
  const double scale = natural ? 1.0 : in.percent * 0.01;
  PrintSize size;
  size.width = RoundToInt32(MillimetresToInches(in.printWidthMm) * in.dpiX * scale);
  size.height = RoundToInt32(MillimetresToInches(in.printHeightMm) * in.dpiY * scale);
  if (in.sheetFeed) {
    const int32_t expected = ExpectedPageHeight(in.copyHeightMm, in.scanResolution);
    // Without an expected height (no copy size) there is nothing to
    // compare the fed page with: it prints at the print size.
    if (expected != 0 && in.scannedHeight != expected) {
      // The product is formed in double, so no int32 overflow happens before dividing. A fed page
      // scanned 10 % longer than expected prints 10 % taller.
      size.height = RoundToInt32(in.scannedHeight * size.height / expected);
    }
  }
  // The clamp to the printable area applies only at the natural percent. A size change the user
  // picked is printed as computed.
  if (in.sameSize && natural) {
    if (size.width > in.pageWidth) size.width = in.pageWidth;
    if (size.height > in.pageHeight) size.height = in.pageHeight;
  }
  return size;
}

}  // namespace copier
