// The copier's main form and its start-up behaviour.
#pragma once
#include <cstdint>
#include <string>

#include "gui/form.h"

namespace copier {

class TTRForm : public gui::Form {
 public:
  TTRForm() : Form("TTRForm") {}

  // Starts the 250 ms start-up timer, shows the version in the caption.
  void FormShow(gui::Object* sender);
  // First tick: shows the scanner probe; the tick after the probe makes the
  // copier ready (lime Copy panel).
  void Timer1Timer(gui::Object* sender);
  void CopySizeRadioGroupClick(gui::Object* sender);
  void PrintSizeRadioGroupClick(gui::Object* sender);
  // One copy while the Copy panel is lime (ready).
  void CopyBitBtnClick(gui::Object* sender);
  void CopyPanelClick(gui::Object* sender);
  // 2: scan set-up, 3: scan, 4: end of the scan.
  void ScanRoutine(int kind);
  // Progress of the image control's codec work: moves the copy progress
  // gauge and passes a cancel on to the running operation.
  void PMultiImage1Progress(gui::Object* sender, int16_t progress, const std::string& message, bool& cancel);

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
};

extern TTRForm* TRForm;

// Copy and print size in step: fills CopyWidthInches and CopyHeightInches
// from the copy size slot and sets the natural size change percent.
void UpdateNaturalSizePercent();

}  // namespace copier
