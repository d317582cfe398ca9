// The copier's main form and its start-up behaviour.
#pragma once
#include <cstdint>
#include <string>

#include "gui/bitbtn.h"
#include "gui/checkbox.h"
#include "gui/dialogs.h"
#include "gui/form.h"
#include "gui/gauge.h"
#include "gui/image.h"
#include "gui/panel.h"
#include "gui/radiogroup.h"
#include "gui/scrollbar.h"
#include "gui/speedbutton.h"
#include "gui/spinedit.h"
#include "gui/timer.h"

namespace image {
class TPMultiImage;
}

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
  // A failure the image control reports: shown in its error box, except
  // once the user has ended the program (Exit cancels the operation that
  // runs, and that cancel is no failure to tell).
  void PMultiImage1IlibError(gui::Object* sender, int16_t code, const std::string& text, const char* textCopy);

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

  // The controls the copier works with, bound when the form loads: a form
  // file without one of them (or with one of another class) fails to load.
  gui::Panel* Panel1 = nullptr;
  gui::Panel* Panel2 = nullptr;
  gui::Panel* Panel3 = nullptr;
  gui::Panel* Panel4 = nullptr;
  gui::Panel* CopyPanel = nullptr;
  gui::BitBtn* CopyBitBtn = nullptr;
  gui::BitBtn* SelectPrinterBitBtn = nullptr;
  gui::SpinEdit* PrintCopiesSpinEdit = nullptr;
  gui::SpinEdit* SizeChangeSpinEdit = nullptr;
  gui::SpeedButton* BWButton = nullptr;
  gui::SpeedButton* GreyButton = nullptr;
  gui::SpeedButton* PrinterButton = nullptr;
  gui::SpeedButton* FaxButton = nullptr;
  gui::CheckBox* CollateCheckBox = nullptr;
  gui::CheckBox* SheetFeedCheckBox = nullptr;
  gui::CheckBox* MultiPageCheckBox = nullptr;
  gui::RadioGroup* CopySizeRadioGroup = nullptr;
  gui::RadioGroup* PrintSizeRadioGroup = nullptr;
  gui::ScrollBar* ContrastScrollBar = nullptr;
  gui::Gauge* ContrastGauge = nullptr;
  gui::Image* LogoImage = nullptr;
  image::TPMultiImage* PMultiImage1 = nullptr;
  gui::PrinterSetupDialog* PrinterSetupDialog = nullptr;
  gui::Timer* Timer1 = nullptr;

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
  void Loaded() override;

 private:
  void SetCopiesText(const std::string& text);
  void PadDigit(int digit);
};

extern TTRForm* TRForm;

// Copy and print size in step: fills CopyWidthInches and CopyHeightInches
// from the copy size slot and sets the natural size change percent.
void UpdateNaturalSizePercent();

}  // namespace copier
