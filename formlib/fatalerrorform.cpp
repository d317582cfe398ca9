#include "formlib/fatalerrorform.h"

#include <string>

#include "gui/application.h"
#include "gui/edit.h"
#include "gui/panel.h"
#include "gui/screen.h"

namespace formlib {

TFatalErrorForm* FatalErrorForm = nullptr;

void TFatalErrorForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("OKButtonClick", this, &TFatalErrorForm::OKButtonClick);
  table.Add("FormShow", this, &TFatalErrorForm::FormShow);
}

void TFatalErrorForm::OKButtonClick(gui::Object*) {
  gui::App().Terminate();
  Close();
}

void TFatalErrorForm::FormShow(gui::Object*) {
  auto* panel = Find<gui::Panel>("FatalPanel");
  SetWidth(panel->Width() + 2 * panel->Left() + 10);
  SetHeight(panel->Height() + 2 * panel->Top() + 24);
}

void ShowFatalError(int number) {
  TFatalErrorForm* form = gui::App().CreateForm<TFatalErrorForm>(&FatalErrorForm);
  form->Find<gui::Edit>("FatalErrNo")->SetText(std::to_string(number));
  gui::Screen().SetCursor(gui::crDefault);
  form->ShowModal();
}

}  // namespace formlib
