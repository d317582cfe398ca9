// The arithmetic of one copy: the scan contrast from the slider, the scan
// frame within the copy size, and the printed size of a page in printer
// pixels. Free of the platform so that it is checked natively.
#pragma once
#include <cstdint>

namespace copier {

// Nearest integer, halves to even (RoundHalfEven); values beyond the
// 32-bit range are held at its ends, NaN gives 0.
int32_t RoundToInt32(double value);

// The contrast range the scanner probe found.
struct ContrastRange {
  bool known = false;
  int32_t min = 0;
  int32_t max = 0;
  int32_t step = 0;
  int32_t defaultValue = 0;  // 9999 when the report had none
  int32_t steps = 0;         // number of values in the range
};

// The contrast handed to a scan for a slider position of 0 to 100. The
// middle (50) gives the scanner's default, even the "take the report's"
// value 9999; other positions go that share of the range's steps up from
// its minimum and stay within the range (0 when no range is known).
int32_t ScanContrast(const ContrastRange& range, int position);

// Part of the glass to scan, in inches.
struct ScanFrame {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

// The copy size (copyWidth x copyHeight inches) from its top left corner;
// a side longer than the printer's printable side is scanned as the
// printable length centred in the copy size.
ScanFrame CenteredScanFrame(double copyWidth, double copyHeight, float printableWidth,
                            float printableHeight);

// Height in pixels that a page of heightMm scans to at dpi.
int32_t ExpectedPageHeight(int32_t heightMm, int32_t dpi);

// What the printed size of a page depends on.
struct PrintLayoutInput {
  int32_t copyHeightMm = 0;   // 0 when no copy size is selected
  int32_t printWidthMm = 0;   // 0 when no print size is selected
  int32_t printHeightMm = 0;
  bool sameSize = false;      // copy and print size are the same slot
  int32_t percent = 0;        // size change the user set
  int32_t naturalPercent = 100;
  int32_t dpiX = 0, dpiY = 0;  // printer resolution
  int32_t pageWidth = 0, pageHeight = 0;  // printable area in pixels
  bool sheetFeed = false;
  int32_t scanResolution = 0;
  double scannedHeight = 0;   // pixels of the first stored page
};

struct PrintSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The print size at the size change percent (the natural percent prints
// the print size itself). A fed page that came out longer or shorter than
// the copy size prints proportionally taller or shorter. At the natural
// percent with equal sizes the page is cut to the printable area.
PrintSize ComputePrintSize(const PrintLayoutInput& in);

}  // namespace copier
