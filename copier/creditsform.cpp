/*
 * Credits dialog. BindHandlers registers the handler names the form resource uses, and Loaded
 * binds the panel and button by name. Each time the form is shown, FormShow sizes it around its
 * panel and reads both captions again from "Orvanell.Msg" in the section set through SetSection.
 */
#include "copier/creditsform.h"

#include "formlib/panelsize.h"
#include "gui/bitbtn.h"
#include "gui/inifile.h"
#include "gui/panel.h"
#include "gui/paths.h"

namespace copier {

TCreditsForm* CreditsForm = nullptr;

void TCreditsForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("FormShow", this, &TCreditsForm::FormShow);
  table.Add("OKButtonClick", this, &TCreditsForm::OKButtonClick);
}

void TCreditsForm::Loaded() {
  Form::Loaded();
  Bind(CreditsPanel, "CreditsPanel");
  Bind(OKButton, "OKButton");
}

void TCreditsForm::FormShow(gui::Object*) {
  formlib::SizeToPanel(*this, *CreditsPanel, formlib::kTallDialogFrame);
  gui::IniFile messages(gui::ProgramFolder() + "Orvanell.Msg");
  // The file is opened again on every show, so caption edits take effect without a restart.
  SetCaption(messages.ReadString(section_, "Caption.CreditsForm", "Problem"));
  OKButton->SetCaption(messages.ReadString(section_, "Caption.OKButton", "Problem"));
}

void TCreditsForm::OKButtonClick(gui::Object*) { Close(); }

}  // namespace copier
