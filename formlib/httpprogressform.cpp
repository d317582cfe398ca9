/*
 * The progress window's form: on load it binds its panel and progress bar by name, and on showing
 * it sizes itself to the panel with the tall dialog frame.
 */
#include "formlib/httpprogressform.h"

#include "formlib/panelsize.h"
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
  SizeToPanel(*this, *HttpPanel, kTallDialogFrame);
}

}  // namespace formlib
