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

  // The keypad: each digit button appends its digit to the number of copies
  // (kept from 1 to 99); backspace drops the last digit.
  void Pad0ButtonClick(gui::Object* sender);
  void Pad1ButtonClick(gui::Object* sender);
  void Pad2ButtonClick(gui::Object* sender);
  void Pad3ButtonClick(gui::Object* sender);
  void Pad4ButtonClick(gui::Object* sender);
  void Pad5ButtonClick(gui::Object* sender);
  void Pad6ButtonClick(gui::Object* sender);
  void Pad7ButtonClick(gui::Object* sender);
  void Pad8ButtonClick(gui::Object* sender);
  void Pad9ButtonClick(gui::Object* sender);
  void BackSpaceBitBtnClick(gui::Object* sender);
  // Collated copies need several pages: checking collate checks them too.
  void CollateCheckBoxClick(gui::Object* sender);
  // The gauge under the slider shows its position.
  void ContrastScrollBarChange(gui::Object* sender);
  void BWButtonClick(gui::Object* sender);
  void SelectPrinterBitBtnClick(gui::Object* sender);
  void HelpBitBtnClick(gui::Object* sender);
  // Fills the About box with the company and version and shows it.
  void AboutBitBtnClick(gui::Object* sender);
  // Cancels a running scan or print and ends the program.
  void ExitBitBtnClick(gui::Object* sender);
  // Opens the branding link.
  void LogoImageDblClick(gui::Object* sender);

 protected:
  void BindHandlers(gui::HandlerTable& table) override;

 private:
  void SetCopiesText(const std::string& text);
  void PadDigit(int digit);
};

extern TTRForm* TRForm;

// Copy and print size in step: fills CopyWidthInches and CopyHeightInches
// from the copy size slot and sets the natural size change percent.
void UpdateNaturalSizePercent();

}  // namespace copier
