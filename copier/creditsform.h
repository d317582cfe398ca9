// The credits box: thanks and an OK button, captions from "Orvanell.Msg".
#pragma once
#include <string>

#include "gui/bitbtn.h"
#include "gui/form.h"
#include "gui/panel.h"

namespace copier {

class TCreditsForm : public gui::Form {
 public:
  TCreditsForm() : Form("TCreditsForm") {}
  // The section of "Orvanell.Msg" the captions come from.
  void SetSection(const std::string& section) { section_ = section; }
  // Sizes the form around its panel and reads its captions ("Problem" when
  // the file or a key is missing).
  void FormShow(gui::Object* sender);
  void OKButtonClick(gui::Object* sender);

  // Bound when the form loads.
  gui::Panel* CreditsPanel = nullptr;
  gui::BitBtn* OKButton = nullptr;

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
  void Loaded() override;

 private:
  std::string section_;
};

extern TCreditsForm* CreditsForm;

}  // namespace copier
