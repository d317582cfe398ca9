#include "formlib/httpprogressform.h"

#include "gui/panel.h"
#include "gui/progressbar.h"

namespace formlib {

THttpProgressForm* HttpProgressForm = nullptr;

void THttpProgressForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("FormShow", this, &THttpProgressForm::FormShow);
}

void THttpProgressForm::Loaded() {
  Form::Loaded();
  Bind(HttpPanel, "HttpPanel");
  Bind(ProgressBar, "ProgressBar");
}

void THttpProgressForm::FormShow(gui::Object*) {
  SetWidth(HttpPanel->Width() + 2 * HttpPanel->Left() + 10);
  SetHeight(HttpPanel->Height() + 2 * HttpPanel->Top() + 29);
}

}  // namespace formlib
