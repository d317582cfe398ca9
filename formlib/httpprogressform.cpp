#include "formlib/httpprogressform.h"

#include "gui/panel.h"

namespace formlib {

THttpProgressForm* HttpProgressForm = nullptr;

void THttpProgressForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("FormShow", this, &THttpProgressForm::FormShow);
}

void THttpProgressForm::FormShow(gui::Object*) {
  auto* panel = Find<gui::Panel>("HttpPanel");
  SetWidth(panel->Width() + 2 * panel->Left() + 10);
  SetHeight(panel->Height() + 2 * panel->Top() + 29);
}

}  // namespace formlib
