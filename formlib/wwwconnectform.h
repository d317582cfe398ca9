// The connect dialog that fetches the news file for the user's language.
#pragma once
#include "gui/form.h"

namespace formlib {

class TWWWConnectForm : public gui::Form {
 public:
  TWWWConnectForm() : Form("TWWWConnectForm") {}
  void CancelButtonClick(gui::Object* sender);

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
};

extern TWWWConnectForm* WWWConnectForm;

}  // namespace formlib
