#include "copier/creditsform.h"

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

void TCreditsForm::FormShow(gui::Object*) {
  const auto* panel = Find<gui::Panel>("CreditsPanel");
  SetWidth(panel->Width() + 2 * panel->Left() + 10);
  SetHeight(panel->Height() + 2 * panel->Top() + 29);
  gui::IniFile messages(gui::ProgramFolder() + "Orvanell.Msg");
  SetCaption(messages.ReadString(section_, "Caption.CreditsForm", "Problem"));
  Find<gui::BitBtn>("OKButton")->SetCaption(messages.ReadString(section_, "Caption.OKButton", "Problem"));
}

void TCreditsForm::OKButtonClick(gui::Object*) { Close(); }

}  // namespace copier
