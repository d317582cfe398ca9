#include "formlib/wwwconnectform.h"

namespace formlib {

TWWWConnectForm* WWWConnectForm = nullptr;

void TWWWConnectForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("CancelButtonClick", this, &TWWWConnectForm::CancelButtonClick);
}

void TWWWConnectForm::CancelButtonClick(gui::Object*) { Close(); }

}  // namespace formlib
