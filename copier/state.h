// The copier state: the one record of values the copier's start-up, probe,
// copy job and printing share for the whole run, on the GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "copier/capsreport.h"
#include "copier/copylayout.h"
#include "copier/papersizes.h"
#include "copier/scanstop.h"

namespace copier {

enum ProbeStates : int32_t { kProbeNotStarted = 0, kProbeFormShown = 1, kProbeFinished = 2 };

struct CopierState {
  std::string Language;
  std::string VersionNumber;
  std::string CompanyName;
  int32_t BWDpi = 300;
  int32_t GreyDpi = 150;
  int32_t ColourDpi = 100;

  // Texts of "Tr3.Lng" kept for the copy job.
  std::string PrintingMsg;
  std::string NextPage1Msg;
  std::string NextPage2Msg;
  std::string FaxSendingMsg;
  std::string PrnSendingMsg;

  // The slots, the radio items that offer them and DefaultSizeIndex.
  PaperSizes PaperSizeSlots;

  int32_t NormalPrinterIndex = 0;
  int32_t FaxPrinterIndex = 0;
  bool FaxPrinterFound = false;

  int32_t ProbeState = kProbeNotStarted;
  bool FeederAvailable = false;
  bool FeederShown = false;
  int32_t ContrastMin = 0;
  int32_t ContrastMax = 0;
  int32_t ContrastStep = 0;
  int32_t ContrastDefault = 0;
  int32_t ContrastSteps = 0;
  bool ContrastRangeKnown = false;
  int32_t BrightnessDefault = 0;

  bool CopyBusy = false;
  bool CancelRequested = false;
  int32_t CopiesWanted = 1;
  int32_t CopyIndex = 0;
  int32_t PagesReceived = 0;
  int32_t PagesPrinted = 0;

  int32_t ScanResolution = 0;
  std::string TempTiffPath;
  bool AppendNextPage = false;
  bool PageArrived = false;
  double ScannedHeight = 0;
  int32_t ScanContrast = 0;
  int32_t ScanBrightness = 0;
  int32_t ScanBitDepth = 1;   // 1 black and white, 8 grey and colour
  int32_t ScanPixelType = 0;  // 0 black and white, 1 grey, 2 colour
  bool ScanUseFeeder = false;
  // The boxes of Panel1 as the running job found them when it started: the
  // job keeps them to its end, whatever is clicked meanwhile.
  bool JobSheetFeed = false;
  bool JobMultiPage = false;
  bool JobCollate = false;
  ScanFrame Frame;
  void* ScanLibrary = nullptr;  // the loaded TolkTW32 while a job scans
  void* ScanEntry = nullptr;    // its ordinal 3
  int32_t ReservedResult = 0;
  // Why the scan of this job ended before the scanner ran out of pages
  // (kNone: it did not), and the page it stopped at.
  ScanStop ScanStopped = ScanStop::kNone;
  int32_t ScanStopPage = 0;
  // The print document of this job reached its end (EndDoc).
  bool DocumentEnded = false;
  // The fax printer was made current for this job: the printer of
  // start-up comes back however the job ends.
  bool FaxPrinterSelected = false;
  int32_t NextPageAnswer = 0;

  double CopyWidthInches = 0;
  double CopyHeightInches = 0;
  int32_t NaturalSizePercent = 100;
  int32_t LastShownProgress = 0;
  int32_t PrintWidthPx = 0;
  int32_t PrintHeightPx = 0;

  // Takes the probe's findings.
  void ApplyScannerCaps(const ScannerCaps& caps);
};

// The state of this run.
CopierState& State();

}  // namespace copier
