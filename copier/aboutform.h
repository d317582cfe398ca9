// The About box: company and version, the maker's logo, the credits.
#pragma once
#include "gui/bitbtn.h"
#include "gui/form.h"
#include "gui/label.h"

namespace copier {

class TAboutForm : public gui::Form {
 public:
  TAboutForm() : Form("TAboutForm") {}
  void AboutOKButtonClick(gui::Object* sender);
  // Shows the credits in the language of the copier, then gives the focus
  // back to OK.
  void AuthorButtonClick(gui::Object* sender);
  // Opens the maker's web address.
  void LogoImageDblClick(gui::Object* sender);

  // Bound when the form loads.
  gui::Label* AboutCompanyField = nullptr;
  gui::Label* AboutVersionField = nullptr;
  gui::BitBtn* AboutOKButton = nullptr;

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
  void Loaded() override;
};

extern TAboutForm* AboutForm;

}  // namespace copier
