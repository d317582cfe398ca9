// TCheckBox: onClick fires whenever Checked changes, by the user or in code.
#pragma once
#include "gui/control.h"

namespace gui {

class CheckBox : public Control {
 public:
  CheckBox();
  const char* ClassName() const override { return "TCheckBox"; }
  bool Checked() const;
  void SetChecked(bool c);
  bool SetProperty(const std::string& name, const formfile::Value& value) override;

 protected:
  void GetCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  bool OnCommand(WORD code, LRESULT& result) override;
  bool ClicksOnMouseUp() const override { return false; }

 private:
  bool checked_ = false;
};

}  // namespace gui
