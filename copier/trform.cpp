/*
 * Runs the copier's main form. Loaded binds its controls by name, and BindHandlers ties event
 * names to methods. FormShow starts Timer1, whose ticks move ProbeState from not started, where
 * the probe form is made and shown, to finished, where the feeder boxes open and the Copy panel
 * turns lime. The keypad edits the copies box through its typed text, and the size radio groups
 * set the natural size percent. Exit sets CancelRequested, which the progress handler passes on to
 * the image control's running work.
 */
#include "copier/trform.h"

#include <string>

#include "copier/capsform.h"
#include "copier/copiestext.h"
#include "copier/copyjob.h"
#include "copier/forms.h"
#include "copier/help.h"
#include "copier/links.h"
#include "copier/printstages.h"
#include "copier/sizepercent.h"
#include "copier/state.h"
#include "copier/millimetres.h"
#include "copier/spintext.h"
#include "gui/application.h"
#include "gui/bitbtn.h"
#include "gui/checkbox.h"
#include "gui/dialogs.h"
#include "gui/gauge.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/panel.h"
#include "gui/radiogroup.h"
#include "gui/scrollbar.h"
#include "gui/speedbutton.h"
#include "gui/spinedit.h"
#include "gui/timer.h"
#include "image/errorbox.h"
#include "image/multiimage.h"

namespace copier {

// Null until StartUp creates the main form.
TTRForm* TRForm = nullptr;

void TTRForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("FormShow", this, &TTRForm::FormShow);
  table.Add("Timer1Timer", this, &TTRForm::Timer1Timer);
  table.Add("CopySizeRadioGroupClick", this, &TTRForm::CopySizeRadioGroupClick);
  table.Add("PrintSizeRadioGroupClick", this, &TTRForm::PrintSizeRadioGroupClick);
  table.Add("PMultiImage1Progress", this, &TTRForm::PMultiImage1Progress);
  table.Add("CopyBitBtnClick", this, &TTRForm::CopyBitBtnClick);
  table.Add("CopyPanelClick", this, &TTRForm::CopyPanelClick);
  table.Add("Pad0ButtonClick", this, &TTRForm::Pad0ButtonClick);
  table.Add("Pad1ButtonClick", this, &TTRForm::Pad1ButtonClick);
  table.Add("Pad2ButtonClick", this, &TTRForm::Pad2ButtonClick);
  table.Add("Pad3ButtonClick", this, &TTRForm::Pad3ButtonClick);
  table.Add("Pad4ButtonClick", this, &TTRForm::Pad4ButtonClick);
  table.Add("Pad5ButtonClick", this, &TTRForm::Pad5ButtonClick);
  table.Add("Pad6ButtonClick", this, &TTRForm::Pad6ButtonClick);
  table.Add("Pad7ButtonClick", this, &TTRForm::Pad7ButtonClick);
  table.Add("Pad8ButtonClick", this, &TTRForm::Pad8ButtonClick);
  table.Add("Pad9ButtonClick", this, &TTRForm::Pad9ButtonClick);
  table.Add("BackSpaceBitBtnClick", this, &TTRForm::BackSpaceBitBtnClick);
  table.Add("CollateCheckBoxClick", this, &TTRForm::CollateCheckBoxClick);
  table.Add("ContrastScrollBarChange", this, &TTRForm::ContrastScrollBarChange);
  table.Add("BWButtonClick", this, &TTRForm::BWButtonClick);
  table.Add("SelectPrinterBitBtnClick", this, &TTRForm::SelectPrinterBitBtnClick);
  table.Add("HelpBitBtnClick", this, &TTRForm::HelpBitBtnClick);
  table.Add("AboutBitBtnClick", this, &TTRForm::AboutBitBtnClick);
  table.Add("ExitBitBtnClick", this, &TTRForm::ExitBitBtnClick);
  table.Add("LogoImageDblClick", this, &TTRForm::LogoImageDblClick);
}

void TTRForm::Loaded() {
  // The base loading runs first, and each Bind then finds its control by name.
  Form::Loaded();
  Bind(Panel1, "Panel1");
  Bind(Panel2, "Panel2");
  Bind(Panel3, "Panel3");
  Bind(Panel4, "Panel4");
  Bind(CopyPanel, "CopyPanel");
  Bind(CopyBitBtn, "CopyBitBtn");
  Bind(SelectPrinterBitBtn, "SelectPrinterBitBtn");
  Bind(PrintCopiesSpinEdit, "PrintCopiesSpinEdit");
  Bind(SizeChangeSpinEdit, "SizeChangeSpinEdit");
  Bind(BWButton, "BWButton");
  Bind(GreyButton, "GreyButton");
  Bind(PrinterButton, "PrinterButton");
  Bind(FaxButton, "FaxButton");
  Bind(CollateCheckBox, "CollateCheckBox");
  Bind(SheetFeedCheckBox, "SheetFeedCheckBox");
  Bind(MultiPageCheckBox, "MultiPageCheckBox");
  Bind(CopySizeRadioGroup, "CopySizeRadioGroup");
  Bind(PrintSizeRadioGroup, "PrintSizeRadioGroup");
  Bind(ContrastScrollBar, "ContrastScrollBar");
  Bind(ContrastGauge, "ContrastGauge");
  Bind(LogoImage, "LogoImage");
  Bind(PMultiImage1, "PMultiImage1");
  Bind(PrinterSetupDialog, "PrinterSetupDialog");
  Bind(Timer1, "Timer1");
  // The box reads a size that is no number as the percent a job prints at.
  SizeChangeSpinEdit->SetFallbackValue(kFallbackSizePercent);
  // The image control's error callback forwards to PMultiImage1IlibError, which holds back the
  // error box once the program is ending.
  PMultiImage1->onIlibError = [this](gui::Object* sender, int16_t code, const std::string& text,
                                     const char* textCopy) { PMultiImage1IlibError(sender, code, text, textCopy); };
}

void TTRForm::FormShow(gui::Object*) {
  CopierState& state = State();
  // The feeder box stays disabled until a later tick finds that the probe reported a feeder.
  state.FeederShown = false;
  Timer1->SetEnabled(true);
  SheetFeedCheckBox->SetEnabled(state.FeederShown);
  SetCaption("Trevalex " + state.VersionNumber);
  CopyBitBtn->SetFocus();
}

void TTRForm::Timer1Timer(gui::Object*) {
  CopierState& state = State();
  // On the first tick the hourglass shows and ProbeState moves on at once. While the probe form is
  // open, later ticks only handle waiting messages.
  if (state.ProbeState == kProbeNotStarted) {
    SetCursor(gui::crHourGlass);
    state.ProbeState = kProbeFormShown;
    gui::App().CreateForm<TCapsForm>(&CapsForm);
    CapsForm->Show();
  } else if (state.ProbeState == kProbeFinished) {
    Timer1->SetEnabled(false);
    if (state.FeederAvailable) {
      state.FeederShown = true;
      SheetFeedCheckBox->SetEnabled(true);
      SheetFeedCheckBox->SetChecked(true);
      MultiPageCheckBox->SetEnabled(true);
      MultiPageCheckBox->SetChecked(true);
    }
    CopyPanel->SetColor(gui::clLime);
    CopyBitBtn->SetFocus();
    SetCursor(gui::crDefault);
    Repaint();
  }
  // Waiting messages are handled on every tick, whatever the probe state.
  gui::App().ProcessMessages();
}

void TTRForm::CopySizeRadioGroupClick(gui::Object*) { UpdateNaturalSizePercent(); }
void TTRForm::PrintSizeRadioGroupClick(gui::Object*) { UpdateNaturalSizePercent(); }
void TTRForm::CopyBitBtnClick(gui::Object*) { CopyButtonPressed(); }
void TTRForm::CopyPanelClick(gui::Object*) { CopyButtonPressed(); }
void TTRForm::ScanRoutine(int kind) { copier::ScanRoutine(kind); }

// The gauge moves only when progress has risen by more than 4 since it last moved. Starting from
// 0, progress 5 shows, 9 does not, and 10 does.
void TTRForm::PMultiImage1Progress(gui::Object*, int16_t progress, const std::string&, bool& cancel) {
  CopierState& state = State();
  if (progress - state.LastShownProgress > 4 && !state.CancelRequested) {
    // The progress form is made only after the main form shows, so it may not exist yet.
    if (ProgressForm) {
      ProgressForm->ProgressGauge->SetProgress(progress);
      ProgressForm->Repaint();
    }
    state.LastShownProgress = progress;
  }
  // Above 99 the mark goes back to 0, so the next operation's small values show again.
  if (progress > 99) state.LastShownProgress = 0;
  // Exit sets CancelRequested, and the running operation learns of it through cancel.
  if (state.CancelRequested) cancel = true;
  gui::App().ProcessMessages();
}

void TTRForm::PMultiImage1IlibError(gui::Object*, int16_t, const std::string& text, const char*) {
  if (!gui::App().Terminated()) image::ShowErrorBox(text);
}

void TTRForm::SetCopiesText(const std::string& text) {
  // Text that is not a number gives 1 copy.
  PrintCopiesSpinEdit->SetValue(IntegerOr(text, 1));
  Repaint();
}

void TTRForm::PadDigit(int digit) {
  // The typed text is read rather than the control's value, so digits already typed in the box
  // count before the new one is added.
  SetCopiesText(CopiesTextAfterDigit(SpinEditText(*PrintCopiesSpinEdit), digit));
}

void TTRForm::Pad0ButtonClick(gui::Object*) { PadDigit(0); }
void TTRForm::Pad1ButtonClick(gui::Object*) { PadDigit(1); }
void TTRForm::Pad2ButtonClick(gui::Object*) { PadDigit(2); }
void TTRForm::Pad3ButtonClick(gui::Object*) { PadDigit(3); }
void TTRForm::Pad4ButtonClick(gui::Object*) { PadDigit(4); }
void TTRForm::Pad5ButtonClick(gui::Object*) { PadDigit(5); }
void TTRForm::Pad6ButtonClick(gui::Object*) { PadDigit(6); }
void TTRForm::Pad7ButtonClick(gui::Object*) { PadDigit(7); }
void TTRForm::Pad8ButtonClick(gui::Object*) { PadDigit(8); }
void TTRForm::Pad9ButtonClick(gui::Object*) { PadDigit(9); }

void TTRForm::BackSpaceBitBtnClick(gui::Object*) {
  SetCopiesText(CopiesTextAfterBackspace(SpinEditText(*PrintCopiesSpinEdit)));
}

void TTRForm::CollateCheckBoxClick(gui::Object*) {
  if (CollateCheckBox->Checked()) MultiPageCheckBox->SetChecked(true);
}

void TTRForm::ContrastScrollBarChange(gui::Object*) {
  ContrastGauge->SetProgress(ContrastScrollBar->Position());
  Repaint();
}

// Clicking the pressed button again leaves it down.
void TTRForm::BWButtonClick(gui::Object*) { BWButton->SetDown(true); }

void TTRForm::SelectPrinterBitBtnClick(gui::Object*) {
  // The button is disabled during a job; a click that still arrives is
  // refused: the running job keeps the printer it was set up for.
  if (State().CopyBusy) return;
  PrinterSetupDialog->Execute();
}

void TTRForm::HelpBitBtnClick(gui::Object*) { OpenHelpContents(); }

void TTRForm::AboutBitBtnClick(gui::Object*) {
  // The About form is made only after the main form shows, so it may still be null.
  if (!AboutForm) return;
  const CopierState& state = State();
  AboutForm->AboutCompanyField->SetCaption(state.CompanyName);
  AboutForm->AboutVersionField->SetCaption("Trevalex " + state.VersionNumber);
  AboutForm->ShowModal();
}

void TTRForm::ExitBitBtnClick(gui::Object*) {
  // Set before Terminate, so an image operation in progress is cancelled at its next progress
  // call.
  State().CancelRequested = true;
  gui::App().Terminate();
}

void TTRForm::LogoImageDblClick(gui::Object*) { OpenLink(BrandingLink()); }

void UpdateNaturalSizePercent() {
  CopierState& state = State();
  const PaperSizes& sizes = state.PaperSizeSlots;
  // An item with no slot uses this default slot instead.
  const PaperSizeSlot none;
  const PaperSizeSlot* copy = sizes.SlotOfItem(TRForm->CopySizeRadioGroup->ItemIndex());
  const PaperSizeSlot* print = sizes.SlotOfItem(TRForm->PrintSizeRadioGroup->ItemIndex());
  if (!copy) copy = &none;
  if (!print) print = &none;
  // Only the copy size's inches are kept; the print size goes into the percent alone.
  state.CopyWidthInches = MillimetresToInches(copy->widthMm);
  state.CopyHeightInches = MillimetresToInches(copy->heightMm);
  int32_t percent = NaturalSizePercent(copy->widthMm, copy->heightMm, print->widthMm, print->heightMm);
  // The box and the state both get the percent. For example, a copy 297 mm wide onto a print 210
  // mm wide gives 70.
  TRForm->SizeChangeSpinEdit->SetValue(percent);
  state.NaturalSizePercent = percent;
  TRForm->Repaint();
}

}  // namespace copier
