// TEdit: a one-line edit box. onChange fires when the text changes.
#pragma once
#include "gui/control.h"

namespace gui {

// A single-line edit box whose read-only flag and length limit survive window creation because
// they are stored in fields.
class Edit : public Control {
 public:
  Edit();
  const char* ClassName() const override { return "TEdit"; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool r);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n);
  // Called with the edit box as the sender on each EN_CHANGE notification.
  NotifyEvent onChange;
  bool SetProperty(const std::string& name, const formfile::Value& value) override;
  bool BindEvent(const std::string& event, const std::string& handler,
                 const HandlerTable& table, int line) override;

 protected:
  void GetCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  bool OnCommand(WORD code, LRESULT& result) override;
  // A mouse-up on an edit box is not reported as a click.
  bool ClicksOnMouseUp() const override { return false; }

 private:
  // Read by GetCreateParams when the window is created.
  bool readOnly_ = false;
  // Zero or less means no limit is sent at creation.
  int maxLength_ = 0;
};

}  // namespace gui
