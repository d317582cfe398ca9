// The progress window that the library form's client handlers move.
#pragma once
#include "gui/form.h"
#include "gui/panel.h"
#include "gui/progressbar.h"

namespace formlib {

class THttpProgressForm : public gui::Form {
 public:
  THttpProgressForm() : Form("THttpProgressForm") {}
  // Sizes the window to its panel.
  void FormShow(gui::Object* sender);

  // Bound when the form loads.
  gui::Panel* HttpPanel = nullptr;
  gui::ProgressBar* ProgressBar = nullptr;

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
  void Loaded() override;
};

extern THttpProgressForm* HttpProgressForm;

}  // namespace formlib
