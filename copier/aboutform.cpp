/*
 * The About box: OK closes it, the author button shows the credits in the copier's language, and a
 * double click on the logo opens the maker's web address. Its handlers are registered by name, and
 * its controls are bound when it loads.
 */
#include "copier/aboutform.h"

#include "copier/creditsform.h"
#include "copier/links.h"
#include "copier/state.h"
#include "formlib/maker.h"
#include "gui/bitbtn.h"
#include "gui/label.h"

namespace copier {

TAboutForm* AboutForm = nullptr;

void TAboutForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("AboutOKButtonClick", this, &TAboutForm::AboutOKButtonClick);
  table.Add("AuthorButtonClick", this, &TAboutForm::AuthorButtonClick);
  table.Add("LogoImageDblClick", this, &TAboutForm::LogoImageDblClick);
}

void TAboutForm::Loaded() {
  Form::Loaded();
  Bind(AboutCompanyField, "AboutCompanyField");
  Bind(AboutVersionField, "AboutVersionField");
  Bind(AboutOKButton, "AboutOKButton");
}

void TAboutForm::AboutOKButtonClick(gui::Object*) { Close(); }

void TAboutForm::AuthorButtonClick(gui::Object*) {
  if (CreditsForm) {
    CreditsForm->SetSection(State().Language);
    CreditsForm->ShowModal();
  }
  // Focus returns to OK even when no credits form exists.
  AboutOKButton->SetFocus();
}

void TAboutForm::LogoImageDblClick(gui::Object*) { OpenLink(formlib::kMakerWebAddress); }

}  // namespace copier
