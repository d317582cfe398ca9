// The fatal error dialog: a number, and OK ends the program.
#pragma once
#include "gui/edit.h"
#include "gui/form.h"
#include "gui/panel.h"

namespace formlib {

class TFatalErrorForm : public gui::Form {
 public:
  TFatalErrorForm() : Form("TFatalErrorForm") {}
  void OKButtonClick(gui::Object* sender);
  void FormShow(gui::Object* sender);

  // Bound when the form loads.
  gui::Panel* FatalPanel = nullptr;
  gui::Edit* FatalErrNo = nullptr;

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
  void Loaded() override;
};

extern TFatalErrorForm* FatalErrorForm;

// Shows Number modally. OK ends the program; closed otherwise, the caller
// goes on.
void ShowFatalError(int number);

}  // namespace formlib
