// Printing the pages of a copy job: the print document on the printer or
// the fax printer, the copies collated or not, the printed size and the
// progress window with its Cancel button.
#pragma once

namespace copier {

// Title of the copier's print jobs, unless the printer object has one.
inline constexpr char kPrintJobTitle[] = "Trevalex copy";

// The size change percent a job prints at when the size box holds no
// number of at least 1; the box reads a text that is no number as it.
inline constexpr int kFallbackSizePercent = 100;

enum PrintStages : int {
  kStageReset = 1,
  kStageBeginDocument = 2,
  kStageFinish = 3,
  kStageAbort = 4,
  kStageUncollated = 5,
  kStageCollated = 6,
};

// Runs one stage; other values do nothing.
void PrintStage(int stage);

// Sets PrintWidthPx and PrintHeightPx for the current printer.
void ComputePrintLayout();

// Gauge to 0, cancel flag cleared, progress shown so far forgotten.
void ResetPrintProgress();

}  // namespace copier
