// The progress window that the library form's client handlers move.
#pragma once
#include "gui/form.h"

namespace formlib {

class THttpProgressForm : public gui::Form {
 public:
  THttpProgressForm() : Form("THttpProgressForm") {}
  // Sizes the window to its panel.
  void FormShow(gui::Object* sender);

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
};

extern THttpProgressForm* HttpProgressForm;

}  // namespace formlib
