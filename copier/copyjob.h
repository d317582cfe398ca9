// One copy request: checks that a copy can start, sets up the scan from the
// main form, scans through TolkTW32's ordinal 3, collects the pages (several
// pages go into the temporary multi-page TIFF) and hands them to printing.
#pragma once
#include <cstdint>
#include <string>

namespace copier {

// The Copy button and the Copy panel: one job while the panel is lime.
// An exception ends the job: printing is aborted, the form made usable
// again and the error shown. A scan that stopped early is told afterwards:
// why, at which page, and how many pages were copied.
void CopyButtonPressed();

// One copy request (refuses with numbered messages 11, 6 and 7).
void RunCopyJob();

// 2: scan set-up (loads the scanner library), 3: one scan pass, 4: end of
// the scan (frees the library). Other kinds do nothing.
void ScanRoutine(int kind);

// The page callback handed to the scanner library: takes over the page's
// bitmap; 0 (a page the library could not read) ends the scan. A job that
// takes no more pages asks the library to pull no further sheet.
void __stdcall ScannedPageReceived(uint32_t bitmap);

// The scan passes (prompting for each next page without a feeder), then
// the print stages.
void ScanPages();

// The file that collects the pages of a multi-page job: "Tolk.Tif" in the
// user's temporary folder. A job deletes it when it starts (one that ended
// with the program left it behind) and when it ends.
std::string TempTiffFile();
// Tests: collect the pages in another file; "" goes back to the usual one.
void SetTempTiffFileForTesting(const std::string& path);

}  // namespace copier
