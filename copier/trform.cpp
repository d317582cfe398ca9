#include "copier/trform.h"

#include <string>

#include "copier/capsform.h"
#include "copier/copyjob.h"
#include "copier/forms.h"
#include "copier/sizepercent.h"
#include "copier/state.h"
#include "copier/millimetres.h"
#include "gui/application.h"
#include "gui/bitbtn.h"
#include "gui/checkbox.h"
#include "gui/gauge.h"
#include "gui/panel.h"
#include "gui/radiogroup.h"
#include "gui/spinedit.h"
#include "gui/timer.h"

namespace copier {

TTRForm* TRForm = nullptr;

void TTRForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("FormShow", this, &TTRForm::FormShow);
  table.Add("Timer1Timer", this, &TTRForm::Timer1Timer);
  table.Add("CopySizeRadioGroupClick", this, &TTRForm::CopySizeRadioGroupClick);
  table.Add("PrintSizeRadioGroupClick", this, &TTRForm::PrintSizeRadioGroupClick);
  table.Add("PMultiImage1Progress", this, &TTRForm::PMultiImage1Progress);
  table.Add("CopyBitBtnClick", this, &TTRForm::CopyBitBtnClick);
  table.Add("CopyPanelClick", this, &TTRForm::CopyPanelClick);
}

void TTRForm::FormShow(gui::Object*) {
  CopierState& state = State();
  state.FeederShown = false;
  Find<gui::Timer>("Timer1")->SetEnabled(true);
  Find<gui::CheckBox>("SheetFeedCheckBox")->SetEnabled(state.FeederShown);
  SetCaption("Trevalex " + state.VersionNumber);
  Find<gui::BitBtn>("CopyBitBtn")->SetFocus();
}

void TTRForm::Timer1Timer(gui::Object*) {
  CopierState& state = State();
  if (state.ProbeState == kProbeNotStarted) {
    SetCursor(gui::crHourGlass);
    state.ProbeState = kProbeFormShown;
    gui::App().CreateForm<TCapsForm>(&CapsForm);
    CapsForm->Show();
  } else if (state.ProbeState == kProbeFinished) {
    Find<gui::Timer>("Timer1")->SetEnabled(false);
    if (state.FeederAvailable) {
      state.FeederShown = true;
      auto* sheetFeed = Find<gui::CheckBox>("SheetFeedCheckBox");
      sheetFeed->SetEnabled(true);
      sheetFeed->SetChecked(true);
      auto* multiPage = Find<gui::CheckBox>("MultiPageCheckBox");
      multiPage->SetEnabled(true);
      multiPage->SetChecked(true);
    }
    Find<gui::Panel>("CopyPanel")->SetColor(gui::clLime);
    Find<gui::BitBtn>("CopyBitBtn")->SetFocus();
    SetCursor(gui::crDefault);
    Repaint();
  }
  gui::App().ProcessMessages();
}

void TTRForm::CopySizeRadioGroupClick(gui::Object*) { UpdateNaturalSizePercent(); }
void TTRForm::PrintSizeRadioGroupClick(gui::Object*) { UpdateNaturalSizePercent(); }
void TTRForm::CopyBitBtnClick(gui::Object*) { CopyButtonPressed(); }
void TTRForm::CopyPanelClick(gui::Object*) { CopyButtonPressed(); }
void TTRForm::ScanRoutine(int kind) { copier::ScanRoutine(kind); }

void TTRForm::PMultiImage1Progress(gui::Object*, int16_t progress, const std::string&, bool& cancel) {
  CopierState& state = State();
  if (progress - state.LastShownProgress > 4 && !state.CancelRequested) {
    if (ProgressForm) {
      ProgressForm->Find<gui::Gauge>("ProgressGauge")->SetProgress(progress);
      ProgressForm->Repaint();
    }
    state.LastShownProgress = progress;
  }
  if (progress > 99) state.LastShownProgress = 0;
  if (state.CancelRequested) cancel = true;
  gui::App().ProcessMessages();
}

void UpdateNaturalSizePercent() {
  CopierState& state = State();
  const PaperSizes& sizes = state.PaperSizeSlots;
  const PaperSizeSlot none;
  const PaperSizeSlot* copy = sizes.SlotOfItem(TRForm->Find<gui::RadioGroup>("CopySizeRadioGroup")->ItemIndex());
  const PaperSizeSlot* print = sizes.SlotOfItem(TRForm->Find<gui::RadioGroup>("PrintSizeRadioGroup")->ItemIndex());
  if (!copy) copy = &none;
  if (!print) print = &none;
  state.CopyWidthInches = MillimetresToInches(copy->widthMm);
  state.CopyHeightInches = MillimetresToInches(copy->heightMm);
  int32_t percent = NaturalSizePercent(copy->widthMm, copy->heightMm, print->widthMm, print->heightMm);
  TRForm->Find<gui::SpinEdit>("SizeChangeSpinEdit")->SetValue(percent);
  state.NaturalSizePercent = percent;
  TRForm->Repaint();
}

}  // namespace copier
