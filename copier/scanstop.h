// Why a copy job's scan ended before the scanner ran out of pages, and what
// the user is told about it afterwards.
#pragma once
#include <cstdint>
#include <string>

namespace copier {

enum class ScanStop {
  kNone,              // the scan ended as the scanner ended it
  kScannerNotOpened,  // no scanner could be opened
  kScanNotStarted,    // the scanner refused to start
  kTransferFailed,    // the scanner failed to hand a page over
  kPageUnreadable,    // a page came over damaged (the library gave no bitmap)
  kPageNotStored,     // a page could not be stored in the temporary file
};

// The message for a scan that stopped at `page` (counted from 1) with
// `pagesCopied` pages copied; `tempFile` names the temporary file. Empty
// for kNone.
std::string ScanStopMessage(ScanStop stop, int32_t page, int32_t pagesCopied, const std::string& tempFile);

}  // namespace copier
