// TGroupBox: a captioned frame holding other controls.
#pragma once
#include "gui/control.h"

namespace gui {

class GroupBox : public Control {
 public:
  GroupBox();
  const char* ClassName() const override { return "TGroupBox"; }

 protected:
  void GetCreateParams(CreateParams& params) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  void AdjustClientRect(RECT& r) override { ::InflateRect(&r, -2, 0); r.top += 15; r.bottom -= 2; }
};

}  // namespace gui
