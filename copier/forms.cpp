/*
 * Progress and next-page dialogs of a copy job. Both bind their controls by name in Loaded. They
 * share results only through the shared copier state: the progress form sets the cancel flag, and
 * the next-page form stores the user's answer for the code that showed it.
 */
#include "copier/forms.h"

#include "copier/state.h"
#include "gui/application.h"
#include "gui/bitbtn.h"
#include "gui/gauge.h"
#include "gui/image.h"
#include "gui/label.h"

namespace copier {

TProgressForm* ProgressForm = nullptr;
TNextPageForm* NextPageForm = nullptr;

void TProgressForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("ProgressCancelBitBtnClick", this, &TProgressForm::ProgressCancelBitBtnClick);
  table.Add("FormClose", this, &TProgressForm::FormClose);
}

void TProgressForm::Loaded() {
  Form::Loaded();
  Bind(ProgressGauge, "ProgressGauge");
  Bind(ProgressLabel, "ProgressLabel");
  Bind(FaxImage, "FaxImage");
  Bind(PrinterImage, "PrinterImage");
}

void TProgressForm::ProgressCancelBitBtnClick(gui::Object*) {
  CopierState& state = State();
  // The print loops test CancelRequested through Stopping and print nothing further once it is
  // set. Clearing LastShownProgress lets a later job start its progress display from zero.
  state.CancelRequested = true;
  state.LastShownProgress = 0;
  Close();
  gui::App().ProcessMessages();
}

void TProgressForm::FormClose(gui::Object*) { gui::App().ProcessMessages(); }

void TNextPageForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("OKBitBtnClick", this, &TNextPageForm::OKBitBtnClick);
  table.Add("CancelBitBtnClick", this, &TNextPageForm::CancelBitBtnClick);
  table.Add("FormShow", this, &TNextPageForm::FormShow);
}

void TNextPageForm::Loaded() {
  Form::Loaded();
  Bind(NextPageLabel, "NextPageLabel");
  Bind(OKBitBtn, "OKBitBtn");
  Bind(CancelBitBtn, "CancelBitBtn");
}

void TNextPageForm::OKBitBtnClick(gui::Object*) {
  // The answer is 1 for OK and 0 for Cancel. The form only records it in the state and closes.
  State().NextPageAnswer = 1;
  Close();
}

void TNextPageForm::CancelBitBtnClick(gui::Object*) {
  State().NextPageAnswer = 0;
  Close();
}

void TNextPageForm::FormShow(gui::Object*) { OKBitBtn->SetFocus(); }

}  // namespace copier
