// The fatal error dialog: a number, and OK ends the program.
#pragma once
#include "gui/form.h"

namespace formlib {

class TFatalErrorForm : public gui::Form {
 public:
  TFatalErrorForm() : Form("TFatalErrorForm") {}
  void OKButtonClick(gui::Object* sender);
  void FormShow(gui::Object* sender);

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
};

extern TFatalErrorForm* FatalErrorForm;

// Shows Number modally. OK ends the program; closed otherwise, the caller
// goes on.
void ShowFatalError(int number);

}  // namespace formlib
