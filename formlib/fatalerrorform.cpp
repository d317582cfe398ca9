/*
 * Shows a modal dialog with an error number. ShowFatalError creates the form, writes the number
 * into its edit box, resets the cursor and waits for the dialog to close. OK asks the application
 * to terminate and then closes the form.
 */
#include "formlib/fatalerrorform.h"

#include <string>

#include "formlib/panelsize.h"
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

void TFatalErrorForm::Loaded() {
  Form::Loaded();
  Bind(FatalPanel, "FatalPanel");
  Bind(FatalErrNo, "FatalErrNo");
}

void TFatalErrorForm::OKButtonClick(gui::Object*) {
  gui::App().Terminate();
  Close();
}

void TFatalErrorForm::FormShow(gui::Object*) {
  SizeToPanel(*this, *FatalPanel, kDialogFrame);
}

void ShowFatalError(int number) {
  TFatalErrorForm* form = gui::App().CreateForm<TFatalErrorForm>(&FatalErrorForm);
  form->FatalErrNo->SetText(std::to_string(number));
  // The cursor is set to the default whatever it was before, so the dialog does not appear under
  // another cursor.
  gui::Screen().SetCursor(gui::crDefault);
  form->ShowModal();
}

}  // namespace formlib
