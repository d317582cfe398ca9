// TBitBtn: a push button with an optional glyph; Default makes it the
// button Enter clicks, Cancel the one Escape clicks; ModalResult ends a
// modal form with that result when clicked.
#pragma once
#include "gui/control.h"

namespace gui {

class BitBtn : public Control {
 public:
  BitBtn();
  const char* ClassName() const override { return "TBitBtn"; }
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v);
  int GetModalResult() const { return modalResult_; }
  void SetModalResult(int r) { modalResult_ = r; }
  gui::Bitmap& Glyph() { return glyph_; }
  void Click() override;
  bool SetProperty(const std::string& name, const formfile::Value& value) override;

 protected:
  void GetCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  bool OnCommand(WORD code, LRESULT& result) override;
  bool OnDrawItem(DRAWITEMSTRUCT* item) override;
  bool ClicksOnMouseUp() const override { return false; }

 private:
  bool default_ = false, cancel_ = false;
  int modalResult_ = 0;
  gui::Bitmap glyph_;
};

}  // namespace gui
