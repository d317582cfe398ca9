/*
 * Builds the text shown after a copy job's scan stopped early: a sentence with the cause and the
 * page, then the count of copied pages and advice for the user.
 */
#include "copier/scanstop.h"

namespace copier {

namespace {

// Zero or a negative count reads as no page, 1 is singular, and 3 gives "3 pages were copied.".
std::string PagesCopied(int32_t pages) {
  if (pages <= 0) return "No page was copied.";
  if (pages == 1) return "1 page was copied.";
  return std::to_string(pages) + " pages were copied.";
}

}  // namespace

// kNone returns at once, so it gets no blank lines or advice. Three causes replace the default
// advice. Example: kTransferFailed at page 3 with 2 copied gives the failure sentence, a blank
// line, "2 pages were copied." and the default advice.
std::string ScanStopMessage(ScanStop stop, int32_t page, int32_t pagesCopied, const std::string& tempFile) {
  const std::string at = "page " + std::to_string(page);
  std::string what;
  std::string advice = "Check the scanner, then copy the remaining pages.";
  switch (stop) {
    case ScanStop::kNone:
      return {};
    case ScanStop::kScannerNotOpened:
      what = "The scanner could not be opened, so nothing was scanned.";
      advice = "Check that the scanner is connected and switched on, then press Copy again.";
      break;
    case ScanStop::kScanNotStarted:
      what = "The scanner did not start scanning " + at + ".";
      advice = "Check the scanner (paper, cover, errors on its display), then copy the remaining pages.";
      break;
    case ScanStop::kTransferFailed:
      what = "The scanner failed to pass on " + at + ", so the scan was stopped there.";
      break;
    case ScanStop::kPageUnreadable:
      what = "The scanner passed on " + at + " damaged, so it could not be copied and the scan was stopped there.";
      break;
    case ScanStop::kPageNotStored:
      what = "The copy is incomplete: " + at + " could not be stored in the temporary file " + tempFile +
             ", so the scan was stopped there.";
      advice = "Make room on that disk (or check that the file is not in use), then copy the remaining pages.";
      break;
  }
  return what + "\n\n" + PagesCopied(pagesCopied) + " " + advice;
}

}  // namespace copier
